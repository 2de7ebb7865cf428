// Test helpers: the program's window report (TRILLOT_UI_REPORT), line by line and word by word.
#pragma once

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>

namespace reporttest {

/// The text between a line's first two double quotes; empty when it has none.
inline std::string Quoted(const std::string& line) {
  const size_t a = line.find('"');
  const size_t b = line.find('"', a + 1);
  return a == std::string::npos || b == std::string::npos ? "" : line.substr(a + 1, b - a - 1);
}

/// Each line that is not blank: its indent, its first word, the words after it and the line.
using ReportLine = std::function<void(size_t indent, const std::string& word,
                                      std::istringstream& words, const std::string& line)>;
inline void ForEachReportLine(const std::string& text, const ReportLine& take) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    std::istringstream words(line.substr(indent));
    std::string word;
    words >> word;
    take(indent, word, words, line);
  }
}

}  // namespace reporttest

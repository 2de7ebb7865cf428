// Shows user messages on standard error and takes each box's default answer.
#include "app/core/HeadlessPresenter.h"

#include "app/core/MessageStyle.h"

int HeadlessPresenter::Present(const std::string& text, unsigned style, int /*helpId*/) {
  PrintMessageLines(m_out, text);
  return DefaultAnswer(style);
}

void HeadlessPresenter::Note(const std::string& text) { PrintMessageLines(m_out, text); }

std::string MessageLines(const std::string& text) {
  std::string lines;
  size_t start = 0;
  // The do-while gives even an empty text one line, "Trillot: \n". A final '\n' adds no empty
  // line, so "a\n" yields one line while "a\n\nb" yields three.
  do {
    const size_t end = text.find('\n', start);
    lines += "Trillot: " + text.substr(start, end == std::string::npos ? std::string::npos : end - start) + '\n';
    start = end == std::string::npos ? text.size() : end + 1;
  } while (start < text.size());
  return lines;
}

void PrintMessageLines(std::FILE* out, const std::string& text) {
  std::fputs(MessageLines(text).c_str(), out);
  // The stream is flushed at once so that each message appears before the run goes on, even when
  // the stream is buffered.
  std::fflush(out);
}

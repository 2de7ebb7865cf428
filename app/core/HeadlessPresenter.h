// Shows user messages on standard error and takes each box's default answer.
#pragma once

#include <cstdio>
#include <string>

#include "app/core/MessagePresenter.h"

/// Every line of the text with "Trillot: " in front, so that a reader of a shared log can tell
/// whose lines they are; each ends in '\n'.
std::string MessageLines(const std::string& text);

/// Prints MessageLines of the text.
void PrintMessageLines(std::FILE* out, const std::string& text);

/// For batch runs without a display: a box would wait for ever with nobody to answer it.
class HeadlessPresenter final : public IMessagePresenter {
 public:
  explicit HeadlessPresenter(std::FILE* out = stderr) : m_out(out) {}

  /// Prints "Trillot: " and the text, and returns the default button's answer.
  int Present(const std::string& text, unsigned style, int helpId) override;
  void Note(const std::string& text) override;

 private:
  std::FILE* m_out;
};

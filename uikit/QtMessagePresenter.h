// User messages in a window: a modal box whose buttons and icon come from the style word.
#pragma once

#include <QString>
#include <cstdio>
#include <memory>

#include "app/core/MessagePresenter.h"

class QMessageBox;
class QWidget;

namespace ui {

class QtMessagePresenter final : public IMessagePresenter {
 public:
  /// With `batchLines`, a batch run's presenter: every text also goes there as the headless
  /// run prints it, so that standard error says why a run failed whatever the display.
  explicit QtMessagePresenter(QWidget* parent = nullptr, std::FILE* batchLines = nullptr)
      : m_parent(parent), m_batchLines(batchLines) {}

  /// Closes the start-up picture and shows the box modally. From another thread the box is
  /// posted to the user-interface thread and the default answer returns at once: a worker
  /// must never wait for the user.
  int Present(const std::string& text, unsigned style, int helpId) override;
  /// Nothing in a window; the batch lines get the text.
  void Note(const std::string& text) override;
  /// A box, as Present shows it, and no line.
  void ShowOnly(const std::string& text, unsigned style) override;
  void Beep() override;

  /// The box of a style: its buttons in the style's order, the first (or the style's) default.
  static std::unique_ptr<QMessageBox> BuildBox(const QString& text, unsigned style, QWidget* parent);
  /// The answer of a box's button (1 OK, 2 Cancel, 6 Yes, 7 No, ...).
  static int AnswerOf(int standardButton);

 private:
  int ShowBox(const QString& text, unsigned style);

  QWidget* m_parent;
  std::FILE* m_batchLines;
};

/// True under the offscreen or minimal platform, where nobody could answer a box.
bool IsHeadlessPlatform();

/// The window presenter on a display, else the headless one writing to `err`. A batch run's
/// window presenter writes every text to `err` as well.
std::unique_ptr<IMessagePresenter> MakeMessagePresenter(std::FILE* err = stderr, bool batch = false);

}  // namespace ui

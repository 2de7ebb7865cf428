/*
 * Gives the volume-bar handlers the frame's four value edits, its master spin, its preset list and
 * its Set button. The edits are held as addresses of the frame's own pointer members, so edits
 * built after this object are still found. The bar controls are looked up by id on each call, and
 * a control that is missing is skipped.
 */
#include "app/ui/VolumeBarControls.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>

#include "app/core/MainFrameTables.h"
#include "app/ui/ValueEdit.h"
#include "uikit/DialogTemplate.h"
#include "uikit/UpDownControl.h"

namespace {

constexpr int kMasterSpin = 1385;
constexpr int kPresets = 5001;
constexpr int kSetButton = 5000;

}  // namespace

// Value, Text, SetValue and SetTextQuietly use the edit without a null test, so callers must check
// this first.
bool QtVolumeBarControls::HasEdits() const {
  for (CValueEdit* const* edit : m_edits)
    if (!*edit) return false;
  return true;
}

int QtVolumeBarControls::Value(Level level) const { return Edit(level)->GetValue(); }

std::string QtVolumeBarControls::Text(Level level) const { return Edit(level)->text().toStdString(); }

void QtVolumeBarControls::SetValue(Level level, int value) { Edit(level)->SetValue(value); }

// Blocked, so putting text in does not trigger the edit's change handlers.
void QtVolumeBarControls::SetTextQuietly(Level level, const std::string& text) {
  CValueEdit* edit = Edit(level);
  const QSignalBlocker block(edit);
  edit->setText(QString::fromStdString(text));
}

void QtVolumeBarControls::SetMasterSpin(int value) {
  if (auto* spin = ui::item<ui::UpDownControl>(m_bar, kMasterSpin)) spin->setValue(value);
}

// A selected index inside the stored name list gives the stored name. Otherwise, for example at
// index -1 or past the end of the list, the list's own text is returned.
std::optional<std::string> QtVolumeBarControls::PresetName() const {
  auto* presets = ui::item<QComboBox>(m_bar, kPresets);
  if (!presets) return std::nullopt;
  // The list shows the names in the interface's language; the profile keeps the stored ones.
  const std::vector<std::string> names = mainframe::VolumePresetNames();
  const int i = presets->currentIndex();
  return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : presets->currentText().toStdString();
}

int QtVolumeBarControls::PresetIndex() const {
  auto* presets = ui::item<QComboBox>(m_bar, kPresets);
  return presets ? presets->currentIndex() : -1;
}

void QtVolumeBarControls::EnableSetButton(bool enabled) {
  if (auto* set = ui::item<QPushButton>(m_bar, kSetButton)) set->setEnabled(enabled);
}

// The volume bar's controls in the main window, as its handlers see them.
#pragma once

#include "app/core/VolumeBarLogic.h"

class CValueEdit;
class QToolBar;

class QtVolumeBarControls final : public IVolumeBarControls {
 public:
  /// The frame's own pointers to the four edits and the bar, null until the bar is built.
  QtVolumeBarControls(CValueEdit* const& mv, CValueEdit* const& sp, CValueEdit* const& hp, CValueEdit* const& eq,
                      QToolBar* const& bar)
      : m_edits{&mv, &sp, &hp, &eq}, m_bar(bar) {}

  bool HasEdits() const override;
  int Value(Level level) const override;
  std::string Text(Level level) const override;
  void SetValue(Level level, int value) override;
  void SetTextQuietly(Level level, const std::string& text) override;
  void SetMasterSpin(int value) override;
  std::optional<std::string> PresetName() const override;
  int PresetIndex() const override;
  void EnableSetButton(bool enabled) override;

 private:
  CValueEdit* Edit(Level level) const { return *m_edits[level]; }

  CValueEdit* const* m_edits[4];
  QToolBar* const& m_bar;
};

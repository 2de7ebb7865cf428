// The main frame of a batch conversion without a screen.
#include "app/core/BatchMainFrame.h"

#include <algorithm>

#include "app/core/MainFrameHooks.h"
#include "app/core/MainFrameTables.h"
#include "app/core/SettingKeys.h"
#include "app/core/TrillotApp.h"
#include "app/core/ValueEditText.h"
#include "app/core/VolumeBarRules.h"
#include "app/core/WindowPlacement.h"
#include "device/BoardMonitor.h"
#include "device/MidiOutCtrl.h"

namespace {

// LoadFrame builds the volume bar only for this resource id. Any other id returns false and leaves
// every edit, spin and flag as it was.
constexpr int kMainFrameResource = 1000;
// The song window's class name and first rectangle.
constexpr char kSongWindow[] = "CChildFrame";
// This rectangle is given to RestoreWindowPlacement both as the default rectangle and as its four
// coordinates.
constexpr PlacementRect kSongWindowRect{0, 0, 730, 400};

}  // namespace

// m_volume gets a lambda that reads m_engine when called, not when m_volume is built. It therefore
// sees the engine that the body creates afterwards.
BatchMainFrame::BatchMainFrame(CTrillotApp& app, MainFrameHooks* hooks)
    : m_app(app), m_hooks(hooks), m_volume(app, *this, [this] { return m_engine.get(); }, {}) {
  // m_barBuilt is still false here, so only the chip mode's level range is recorded in m_levels;
  // no spin or edit is touched.
  ApplyChipMode(app.GetChipMode());
  m_fmmMode = ReadProfileSetting(profile_keys::kFMMMode);
  // The lambda captures this, so the engine must not outlive the frame; the destructor releases it
  // explicitly as its last step.
  m_engine = std::make_unique<TMidiOutCtrl>([this] { return GetTBOption(); });
  if (m_hooks) m_hooks->SetWindowHooks(this);
}

BatchMainFrame::~BatchMainFrame() {
  // Hooks are detached first, so no hook call reaches the frame while its members are being torn
  // down.
  if (m_hooks) m_hooks->SetWindowHooks(nullptr);
  if (m_songWindow) {
    WindowPlacement placement;
    // The placement is stored hidden, with the rectangle OpenSongWindow read; nothing is stored if
    // OpenSongWindow never ran.
    placement.showCmd = kShowHidden;
    placement.rcNormalPosition = *m_songWindow;
    SaveWindowPlacement(kSongWindow, placement);
  }
  // The board monitor is switched off before the engine it may use is released.
  EnableBoardMonitor(false);
  m_engine.reset();
}

bool BatchMainFrame::LoadFrame(int resourceId) {
  if (resourceId != kMainFrameResource) return false;
  // The control bar comes first, before the volume bar exists.
  ApplyChipMode(m_app.GetChipMode());
  // The volume bar: its spins and edits, their ranges and first values, and the preset.
  m_barBuilt = true;
  // m_connected is still false, so clamping the master spin into its range writes no edit text.
  SetSpinRange(kMaster, 0, volumebar::kMasterMax);
  // Now that m_barBuilt is true, this sets the speaker, headphone and equaliser spins and edit
  // ranges from the app's stored values, still without running handlers.
  ApplyChipMode(m_app.GetChipMode());
  m_edits[kMaster].lower = 0;
  m_edits[kMaster].upper = volumebar::kMasterMax;
  for (Level level : {kSpeaker, kHeadphone, kEqualiser}) {
    m_edits[level].lower = m_levels.lower;
    m_edits[level].upper = m_levels.upper;
  }
  m_volume.FillEdits(m_levels.initial);
  // The stored preset setting is turned into an index into the preset list; PresetName later reads
  // that list with it.
  m_preset = volumebar::PresetIndexOf(ReadProfileSetting(profile_keys::kVolumePreset));
  UpdateStatusPanes();
  // From here the bar's handlers run, and the stored preset is chosen.
  m_connected = true;
  m_volume.OnSelchangeVolumePreset();
  return true;
}

bool BatchMainFrame::OpenSongWindow() {
  const PlacementRect& d = kSongWindowRect;
  PlacementRect r =
      RestoreWindowPlacement(kSongWindow, {}, d, d.left, d.top, d.right, d.bottom).rcNormalPosition;
  // A window is never narrower or lower than nothing.
  r.right = r.left + std::max(0, r.Width());
  r.bottom = r.top + std::max(0, r.Height());
  m_songWindow = r;
  return true;
}

void BatchMainFrame::EnableBoardMonitor(bool enable) { m_app.SwitchBoardMonitor(m_boardMonitor, enable); }

void BatchMainFrame::UpdateStatusPanes() { m_volume.TakeMasterVolumeFromEdit(); }

// A chip mode that LevelRangeFor gives no range for keeps the previous m_levels.
void BatchMainFrame::ApplyChipMode(int chipMode) {
  if (const std::optional<volumebar::LevelRange> range = volumebar::LevelRangeFor(chipMode)) m_levels = *range;
  if (!m_barBuilt) return;
  const std::pair<Level, int> rows[] = {
      {kSpeaker, m_app.GetSpVolume()}, {kHeadphone, m_app.GetHpVolume()}, {kEqualiser, m_app.GetEqLevel()}};
  // The range is set before the value, so each stored level is clamped into the new chip mode's
  // range.
  for (auto [level, value] : rows) {
    SetSpinRange(level, m_levels.lower, m_levels.upper);
    SetSpinValue(level, value);
    m_edits[level].lower = m_levels.lower;
    m_edits[level].upper = m_levels.upper;
  }
}

int BatchMainFrame::Value(Level level) const {
  const std::string& text = m_edits[level].text;
  // An empty edit reads as 0 without being parsed.
  return text.empty() ? 0 : value_edit::ReadValueText(text);
}

void BatchMainFrame::SetMasterSpin(int value) {
  if (m_barBuilt) SetSpinValue(kMaster, value);
}

std::optional<std::string> BatchMainFrame::PresetName() const {
  if (!m_barBuilt) return std::nullopt;
  // at() throws std::out_of_range when m_preset is outside the list of preset names.
  return mainframe::VolumePresetNames().at(static_cast<size_t>(m_preset));
}

void BatchMainFrame::SetText(Level level, const std::string& text) {
  // Setting equal text returns at once. This also stops the restore in TextChanged from recursing
  // when the saved text is already shown.
  if (m_edits[level].text == text) return;
  m_edits[level].text = text;
  TextChanged(level);
}

void BatchMainFrame::TextChanged(Level level) {
  Edit& edit = m_edits[level];
  // The edit's own check was connected first; while it puts the old text back, only the bar's
  // handler sees that change.
  if (!edit.restoring) {
    if (!value_edit::CheckValueText(edit.text, edit.lower, edit.upper)) {
      edit.restoring = true;
      SetText(level, edit.saved);
      edit.restoring = false;
      platform::messages().Beep();
    }
    // After a restore, text equals saved and this changes nothing; after a good change, the new
    // text becomes the one to restore to.
    edit.saved = edit.text;
  }
  // Before LoadFrame connects the bar, only the check runs.
  if (!m_connected) return;
  switch (level) {
    case kMaster: m_volume.OnChangeMVEdit(); break;
    case kSpeaker: m_volume.OnChangeSPEdit(); break;
    case kHeadphone: m_volume.OnChangeHPEdit(); break;
    case kEqualiser: m_volume.OnChangeEQEdit(); break;
  }
}

void BatchMainFrame::SetSpinRange(Level level, int lower, int upper) {
  Spin& spin = m_spins[level];
  spin.lower = lower;
  spin.upper = upper;
  // Example: value 80 and a new range 0..63 give value 63; once connected, the edit then reads
  // "63".
  const int kept = spin.value;
  spin.value = std::clamp(kept, lower, upper);
  if (spin.value != kept && m_connected) SetValue(level, spin.value);
}

void BatchMainFrame::SetSpinValue(Level level, int value) {
  Spin& spin = m_spins[level];
  const int bounded = std::clamp(value, spin.lower, spin.upper);
  // Example: range 0..99 and value 200 clamp to 99; if the spin already holds 99, nothing is
  // written.
  if (bounded == spin.value) return;
  spin.value = bounded;
  // The spin's buddy edit shows each new position.
  if (m_connected) SetValue(level, bounded);
}

// The volume bar's handlers over its controls.
#include "app/core/VolumeBarLogic.h"

#include <algorithm>

#include "app/core/OutputEngine.h"
#include "app/core/SettingKeys.h"
#include "app/core/TrillotApp.h"
#include "app/core/VolumeBarRules.h"
#include "song/document/KZ1Doc.h"

using Level = IVolumeBarControls::Level;

// The engine getter is called at each send, and a null engine skips only that command; an empty
// song-window callback is skipped too.
VolumeBarLogic::VolumeBarLogic(CTrillotApp& app, IVolumeBarControls& controls, EngineGetter engine,
                               std::function<void()> updateSongWindows)
    : m_app(app), m_controls(controls), m_engine(std::move(engine)), m_updateSongWindows(std::move(updateSongWindows)) {}

// The whole stored value is returned unless its low byte is 128, so callers mask it with & 0xFF:
// 0x180 gives 100, 90 stays 90.
int VolumeBarLogic::ApplyMasterVolume() const {
  const int profile = m_app.GetOutputProfile();
  if (profile == 1 || profile == 4 || profile == 6 || profile == 7) return volumebar::kDefaultMaster;
  const int stored = ReadProfileSetting(profile_keys::kMasterVolume);
  return (stored & 0xFF) == 128 ? volumebar::kDefaultMaster : stored;
}

// Only the master's low byte is shown; the other three edits share one initial value.
void VolumeBarLogic::FillEdits(int levelInitial) {
  m_controls.SetValue(Level::kMaster, ApplyMasterVolume() & 0xFF);
  for (Level level : {Level::kSpeaker, Level::kHeadphone, Level::kEqualiser}) m_controls.SetValue(level, levelInitial);
}

// Needs an open song. Windows refresh only when SetMasterVolumeEvent returns true, but the
// modified flags are set to 0 either way.
void VolumeBarLogic::WriteMasterVolumeIntoSong() {
  CKZ1Doc* doc = m_app.GetDocument();
  if (!doc) return;
  if (doc->SetMasterVolumeEvent(m_app.GetMasterVolume()) && m_updateSongWindows) m_updateSongWindows();
  doc->SetModifiedFlags(0);
}

// Compares the edit's low 16 bits with the stored master and stores a differing value clamped to
// 0–127. The board command is sent even without a change: retyping 127 over a stored 127 resends
// 127.
void VolumeBarLogic::OnChangeMVEdit() {
  if (!m_controls.HasEdits()) return;
  const int value = m_controls.Value(Level::kMaster);
  if ((value & 0xFFFF) != m_app.GetMasterVolume()) {
    m_app.SetMasterVolume(std::clamp(value, 0, volumebar::kMasterMax));
    WriteMasterVolumeIntoSong();
  }
  if (IOutputEngine* engine = m_engine()) engine->SendBoardCommand09(m_app.GetMasterVolume());
}

// Position plus delta, clamped to 0–127: 126 with +5 gives 127. The change is never refused, and
// no board command is sent here.
void VolumeBarLogic::OnDeltaposMVSpin(int position, int delta, bool& refuse) {
  m_app.SetMasterVolume(std::clamp(position + delta, 0, volumebar::kMasterMax));
  WriteMasterVolumeIntoSong();
  refuse = false;
}

// Text such as "45" yields 31 and the edit's text becomes "31".
int VolumeBarLogic::ReadLevelEdit(Level level) {
  const volumebar::LevelText read = volumebar::ReadLevelText(m_controls.Text(level));
  // The edit takes the cap without running its handler a second time.
  if (read.showMax) m_controls.SetTextQuietly(level, std::to_string(volumebar::kLevelMax));
  return read.value;
}

void VolumeBarLogic::OnChangeSPEdit() {
  if (!m_controls.HasEdits()) return;
  m_app.SetSpVolume(ReadLevelEdit(Level::kSpeaker));
  if (IOutputEngine* engine = m_engine()) engine->SendBoardParam03a(m_app.GetSpVolume());
}

void VolumeBarLogic::OnChangeHPEdit() {
  if (!m_controls.HasEdits()) return;
  m_app.SetHpVolume(ReadLevelEdit(Level::kHeadphone));
  // The headphone level fills both arguments.
  if (IOutputEngine* engine = m_engine()) engine->SendBoardParam03b(m_app.GetHpVolume(), m_app.GetHpVolume());
}

void VolumeBarLogic::OnChangeEQEdit() {
  if (!m_controls.HasEdits()) return;
  m_app.SetEqLevel(ReadLevelEdit(Level::kEqualiser));
  if (IOutputEngine* engine = m_engine()) engine->SendBoardParam03c(m_app.GetEqLevel());
}

void VolumeBarLogic::OnDeltaposSPSpin(int position, int delta, bool& refuse) {
  m_app.SetSpVolume(std::clamp(position + delta, 0, volumebar::kLevelMax));
  refuse = false;
}

void VolumeBarLogic::OnDeltaposHPSpin(int position, int delta, bool& refuse) {
  m_app.SetHpVolume(std::clamp(position + delta, 0, volumebar::kLevelMax));
  refuse = false;
}

void VolumeBarLogic::OnDeltaposEQSpin(int position, int delta, bool& refuse) {
  m_app.SetEqLevel(std::clamp(position + delta, 0, volumebar::kLevelMax));
  refuse = false;
}

// The master follows the profile's rule: 1 and 7 reset it to 100 only with no song open, 4 and 6
// leave it, and the rest take the preset's value into the edit and the song.
void VolumeBarLogic::OnSelchangeVolumePreset() {
  const std::optional<std::string> name = m_controls.PresetName();
  if (!name || !m_controls.HasEdits()) return;
  const int profile = m_app.GetOutputProfile();
  const volumebar::Levels levels = volumebar::ReadPreset(*name, profile);
  switch (volumebar::MasterRuleFor(profile)) {
    case volumebar::MasterRule::kHundredWithoutSong:
      if (!m_app.GetDocument()) {
        m_app.SetMasterVolume(volumebar::kDefaultMaster);
        m_controls.SetValue(Level::kMaster, volumebar::kDefaultMaster);
      }
      break;
    case volumebar::MasterRule::kKeep: break;
    case volumebar::MasterRule::kFromPreset:
      m_app.SetMasterVolume(levels.mv);
      m_controls.SetValue(Level::kMaster, m_app.GetMasterVolume());
      WriteMasterVolumeIntoSong();
      break;
  }
  m_app.SetSpVolume(levels.sp);
  m_app.SetHpVolume(levels.hp);
  m_app.SetEqLevel(levels.eq);
  // The edits' change handlers send the levels.
  m_controls.SetValue(Level::kSpeaker, m_app.GetSpVolume());
  m_controls.SetValue(Level::kHeadphone, m_app.GetHpVolume());
  m_controls.SetValue(Level::kEqualiser, m_app.GetEqLevel());
  // A name exists here, so the button is off only for entry 0.
  m_controls.EnableSetButton(IsVolumeSetEnabled().value_or(true));
}

// Saves the application's levels, not the edits' text.
void VolumeBarLogic::OnVolumeSet() {
  const std::optional<std::string> name = m_controls.PresetName();
  if (!name) return;
  volumebar::StorePreset(*name, m_app.GetOutputProfile(),
                         {m_app.GetMasterVolume(), m_app.GetSpVolume(), m_app.GetHpVolume(), m_app.GetEqLevel()});
}

std::optional<bool> VolumeBarLogic::IsVolumeSetEnabled() const {
  if (!m_controls.PresetName()) return std::nullopt;
  return m_controls.PresetIndex() != 0;
}

// The values are stored unclamped even when none differ. Edits 100, 31, 20, 31 against stored 100,
// 31, 31, 31 return 1.
int VolumeBarLogic::IsVolumeBarChanged() {
  if (!m_controls.HasEdits()) return 0;
  const int mv = m_controls.Value(Level::kMaster);
  const int sp = m_controls.Value(Level::kSpeaker);
  const int hp = m_controls.Value(Level::kHeadphone);
  const int eq = m_controls.Value(Level::kEqualiser);
  const bool changed = mv != m_app.GetMasterVolume() || sp != m_app.GetSpVolume() || hp != m_app.GetHpVolume() ||
                       eq != m_app.GetEqLevel();
  m_app.SetMasterVolume(mv);
  m_app.SetSpVolume(sp);
  m_app.SetHpVolume(hp);
  m_app.SetEqLevel(eq);
  const int chipMode = m_app.GetChipMode();
  if (changed && (chipMode == 3 || chipMode == 5)) LoadVolumeBar(0);
  return changed ? 1 : 0;
}

// The clamped master is stored first, so 90 typed over a stored 80 no longer counts as a master
// change.
int VolumeBarLogic::TakeMasterVolumeFromEdit() {
  if (m_controls.HasEdits()) m_app.SetMasterVolume(std::clamp(m_controls.Value(Level::kMaster), 0, volumebar::kMasterMax));
  return IsVolumeBarChanged();
}

// Only the start value's low byte is taken; setting the edits on a connected bar runs their change
// handlers.
void VolumeBarLogic::LoadVolumeBar(int direction) {
  if (!m_controls.HasEdits()) return;
  if (direction == 1) {
    m_app.SetMasterVolume(m_app.GetDocument() ? m_app.GetMasterVolume() : (ApplyMasterVolume() & 0xFF));
  }
  m_controls.SetValue(Level::kMaster, m_app.GetMasterVolume());
  m_controls.SetValue(Level::kSpeaker, m_app.GetSpVolume());
  m_controls.SetValue(Level::kHeadphone, m_app.GetHpVolume());
  m_controls.SetValue(Level::kEqualiser, m_app.GetEqLevel());
}

// Only the upper bound is applied: 150 becomes 127.
void VolumeBarLogic::SetMasterVolumeSpin(int value) {
  const int v = std::min(value, volumebar::kMasterMax);
  m_controls.SetMasterSpin(v);
  m_app.SetMasterVolume(v);
}

// Falls back to "Default" before the preset list exists.
std::string VolumeBarLogic::GetVolumePresetName() const {
  return m_controls.PresetName().value_or(volumebar::kDefaultPreset);
}

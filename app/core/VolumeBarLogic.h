// The volume bar's handlers over its controls: the window's edits, spin and preset list, or the
// values a frame without a window keeps in their place.
#pragma once

#include <functional>
#include <optional>
#include <string>

class CTrillotApp;
class IOutputEngine;

/// What the handlers read and set of the bar. The four level edits hold a number within their
/// range; once the bar is connected, a change of an edit's text runs that edit's handler, and a
/// new position of the master volume's spin is shown in its edit.
class IVolumeBarControls {
 public:
  enum Level { kMaster, kSpeaker, kHeadphone, kEqualiser };

  virtual ~IVolumeBarControls() = default;
  /// False until the bar's edits exist.
  virtual bool HasEdits() const = 0;
  /// 0 for an empty text, else the text read as a number.
  virtual int Value(Level level) const = 0;
  virtual std::string Text(Level level) const = 0;
  virtual void SetValue(Level level, int value) = 0;
  /// The text, without running any handler.
  virtual void SetTextQuietly(Level level, const std::string& text) = 0;
  virtual void SetMasterSpin(int value) = 0;
  /// The preset list's current entry; none before the list exists.
  virtual std::optional<std::string> PresetName() const = 0;
  virtual int PresetIndex() const = 0;
  virtual void EnableSetButton(bool enabled) = 0;
};

class VolumeBarLogic {
 public:
  using EngineGetter = std::function<IOutputEngine*()>;

  /// `updateSongWindows` runs when a new master volume changed the song.
  VolumeBarLogic(CTrillotApp& app, IVolumeBarControls& controls, EngineGetter engine,
                 std::function<void()> updateSongWindows);

  /// The master volume a start shows: 100 for profiles 1, 4, 6 and 7, else "Setting"/"MasterVolume"
  /// (128 meaning 100).
  int ApplyMasterVolume() const;
  /// The edits' values of a new bar: the start's master volume and each level's initial value.
  void FillEdits(int levelInitial);

  void OnChangeMVEdit();
  void OnChangeSPEdit();
  void OnChangeHPEdit();
  void OnChangeEQEdit();
  void OnDeltaposMVSpin(int position, int delta, bool& refuse);
  void OnDeltaposSPSpin(int position, int delta, bool& refuse);
  void OnDeltaposHPSpin(int position, int delta, bool& refuse);
  void OnDeltaposEQSpin(int position, int delta, bool& refuse);
  void OnSelchangeVolumePreset();
  void OnVolumeSet();
  /// "Set" is enabled for every preset but "Default"; nothing when there is no preset list.
  std::optional<bool> IsVolumeSetEnabled() const;

  /// The application's levels become the edits'; changed ones load the bar again in chip modes
  /// 3 and 5. 1 when any changed.
  int IsVolumeBarChanged();
  /// The master volume edit's value becomes the application's, then as IsVolumeBarChanged.
  int TakeMasterVolumeFromEdit();
  /// The edits show the application's levels; direction 1 first takes the start's master volume
  /// while no song is open.
  void LoadVolumeBar(int direction);
  /// The master volume's spin shows the value (at most 127), which the application takes.
  void SetMasterVolumeSpin(int value);
  std::string GetVolumePresetName() const;

 private:
  void WriteMasterVolumeIntoSong();
  int ReadLevelEdit(IVolumeBarControls::Level level);

  CTrillotApp& m_app;
  IVolumeBarControls& m_controls;
  EngineGetter m_engine;
  std::function<void()> m_updateSongWindows;
};

// The main frame of a batch conversion without a screen.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/WindowlessMainFrame.h"
#include "app/core/VolumeBarLogic.h"
#include "app/core/VolumeBarRules.h"
#include "platform/host/HostServices.h"

class CBoardMonitor;
class CTrillotApp;
class MainFrameHooks;

/// Nobody sees the window of such a run, so none is built; the frame keeps what the hidden
/// window would hold for the song (the volume bar's levels and preset, the QX cue switch, the
/// output engine and the board monitor) and answers the song's calls as that window does, so
/// that a song converts the same with a window or without one.
class BatchMainFrame final : public WindowlessMainFrame, public platform::IUiHooks, private IVolumeBarControls {
 public:
  /// `hooks`, when given, forwards the window hooks to the frame while it lives.
  BatchMainFrame(CTrillotApp& app, MainFrameHooks* hooks);
  ~BatchMainFrame() override;
  BatchMainFrame(const BatchMainFrame&) = delete;
  BatchMainFrame& operator=(const BatchMainFrame&) = delete;

  // --- IMainFrame ---------------------------------------------------------------------------
  /// The bars' values as the window's creation leaves them; false for any resource but 1000.
  bool LoadFrame(int resourceId) override;
  void ApplyMenuEdits(const std::vector<MenuEdit>&) override {}
  /// The song window is not built either; its placement is read, and stored again when the
  /// frame goes, as the hidden window's would be.
  bool OpenSongWindow() override;
  void EnableBoardMonitor(bool enable) override;
  void UpdateStatusPanes() override;
  void LoadVolumeBar(int direction) override { m_volume.LoadVolumeBar(direction); }
  IOutputEngine* GetBoardDevice() override { return m_engine.get(); }

  // --- Window hooks -------------------------------------------------------------------------
  void SetMasterVolumeSpin(int value) override { m_volume.SetMasterVolumeSpin(value); }
  int IsVolumeBarChanged() const override { return m_volume.IsVolumeBarChanged(); }
  std::string GetVolumePresetName() const override { return m_volume.GetVolumePresetName(); }
  bool IsQXCueEnabled() const override { return m_fmmMode != 0; }
  void ChipModeChanged(int chipMode) override { ApplyChipMode(chipMode); }

 private:
  /// A level edit as the window's edit behaves: a number within a range; a text out of range
  /// goes back to the last good one.
  struct Edit {
    std::string text;
    std::string saved;
    int lower = -100;
    int upper = 100;
    bool restoring = false;
  };
  /// An up-down control: a position within a range, shown in its edit once the bar is connected.
  struct Spin {
    int value = 0;
    int lower = 0;
    int upper = 99;
  };

  // IVolumeBarControls: the edits, spins and preset of the bar that is not built.
  bool HasEdits() const override { return m_barBuilt; }
  int Value(Level level) const override;
  std::string Text(Level level) const override { return m_edits[level].text; }
  void SetValue(Level level, int value) override { SetText(level, std::to_string(value)); }
  void SetTextQuietly(Level level, const std::string& text) override { m_edits[level].text = text; }
  void SetMasterSpin(int value) override;
  std::optional<std::string> PresetName() const override;
  int PresetIndex() const override { return m_barBuilt ? m_preset : -1; }
  void EnableSetButton(bool) override {}

  /// The channel count and the levels' range of the chip mode; the bar's spins and edits take
  /// the range once they exist.
  void ApplyChipMode(int chipMode);
  void SetText(Level level, const std::string& text);
  /// What a change of an edit's text runs: its check, then, once connected, the bar's handler.
  void TextChanged(Level level);
  void SetSpinRange(Level level, int lower, int upper);
  void SetSpinValue(Level level, int value);

  CTrillotApp& m_app;
  MainFrameHooks* m_hooks;
  int m_fmmMode = 0;
  std::optional<PlacementRect> m_songWindow;
  std::unique_ptr<IOutputEngine> m_engine;
  std::unique_ptr<CBoardMonitor> m_boardMonitor;
  // The volume bar: its edits and spins by level, the preset list's entry, and whether the
  // edits and spins are built and their handlers connected.
  std::array<Edit, 4> m_edits;
  std::array<Spin, 4> m_spins;
  // The speaker, headphone and equaliser levels' range: none until a chip mode gives one.
  volumebar::LevelRange m_levels{0, 0, 0};
  int m_preset = 0;
  bool m_barBuilt = false;
  bool m_connected = false;
  mutable VolumeBarLogic m_volume;
};

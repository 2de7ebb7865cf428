// The program's MDI main window: menus, toolbar, status panes, the control, report and volume
// bars, the tool-window slots, the player notifications and the voice clipboard.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/MainFrame.h"
#include "app/core/MenuModel.h"
#include "app/ui/BarLayout.h"
#include "platform/host/HostServices.h"
#include "uikit/CommandRouter.h"
#include "uikit/MdiFrame.h"
#include "uikit/ToolWindow.h"

class CTrillotApp;
class MainFrameHooks;
class CTimeEdit;
class CNumberEdit;
class CValueEdit;
class CReportBar;
class CVoice2;
class CVoiceItem;
class CKZ1Doc;
class QDragEnterEvent;
class QDropEvent;
class QComboBox;
class QLabel;
class QMdiArea;
class QStatusBar;
class QTimer;
class QToolBar;
class StatusPane;

namespace ui {
class ActionRegistry;
class FramePlacer;
class MenuBuilder;
class MdiMenuFollower;
class QtNotifySink;
class UpDownControl;
}  // namespace ui

/// Makes the frame's output engine; the set-up engine without ports unless one is given.
using OutputEngineFactory = std::function<std::unique_ptr<IOutputEngine>()>;

class CBoardMonitor;
class QtVolumeBarControls;
class VolumeBarLogic;

class CMainFrame final : public QMainWindow,
                         public IMainFrame,
                         public ui::ICommandTarget,
                         public ui::IFrameSlots,
                         public platform::IUiHooks {
 public:
  /// The tool-window slots, in the order the state is saved.
  enum Slot {
    kSongWindow, kPianoRoll, kEventList, kTextScore, kVoiceList1, kVoiceList2, kVoiceList3, kVoiceAssignMap,
    kStreamPcmAssignMap, kEventDensity, kStmSize, kDirectPlay, kMixer4, kMixer16, kVelocityChange, kAccessLog,
    kSlotCount
  };
  /// The class name of each slot's window.
  static const std::array<const char*, kSlotCount>& SlotClassNames();

  /// `hooks`, when given, forwards the window hooks to the frame while it lives.
  explicit CMainFrame(CTrillotApp& app, MainFrameHooks* hooks = nullptr, OutputEngineFactory engineFactory = {});
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // --- Creation and layout ------------------------------------------------------------------
  /// Sets the channel count, the time-base spin range and the volume limits; always 1.
  int ApplyChipMode(int chipMode);
  /// Builds the bars and panes; 0, or -1 when a toolbar picture or a subclassed edit is missing.
  int OnCreate();
  /// For a window that is likely never shown (a batch conversion without a screen): the menu
  /// bar's menus, the status bar, the sizing of the section combo, the bars' layout and the
  /// placement's fit to it wait for the first show (or for the bar layout to be saved). Call
  /// before OnCreate.
  void DeferLayoutToFirstShow() { m_deferLayout = true; }
  /// True while the bars wait for that first show to be laid out.
  bool IsLayoutPending() const { return m_layoutPending; }
  /// A show first lays out what waits for it.
  void setVisible(bool visible) override;
  /// Nonzero: the framework's preparation, no change of style.
  int PreCreateWindow() { return 1; }
  /// Space toggles play unless the focus is on "Rp"; true when the key was consumed.
  bool PreTranslateMessage(QObject* watched, QEvent* event);
  /// The title: the song's path, else the direct-play file, else the program's name alone.
  void OnUpdateFrameTitle();
  /// Saves the state, then asks the application to save; false when the user kept it open.
  bool OnClose();
  /// 1 or 2 from "Setting"/"OutputType".
  static int GetOutputKind();
  void SetMidiOutDevice(int index);
  void SetMasterVolumeSpin(int value) override;
  int SetOptionByte1(uint8_t value);
  int SetOptionByte2(uint8_t value);
  uint8_t GetOptionByte1() const { return m_optionByte1; }
  uint8_t GetOptionByte2() const { return m_optionByte2; }
  void ClearTimeRange() override;
  uint32_t GetTimeRangeSpan() const override;
  void SetTimeRange(uint32_t startMs, uint32_t endMs) override;
  bool HasTimeRange() const override;
  void StopPlayback() { OnStop(); }
  /// 1, or 0 at the first failed write.
  int SaveWindowState();
  /// The width of the main window's default placement, which the bars' first layout fits.
  static constexpr int kDefaultWidth = 800;
  /// Where the bars are docked now, side by side and line by line in order (a floating bar
  /// counts as docked at the end of the top).
  std::vector<BarPlace> BarPlaces() const;
  /// The first layout: every bar on top, as many to a line as fit the default width.
  std::vector<BarPlace> DefaultBarPlaces() const;
  /// Docks the bars anew in that order, each at its own width. A line of the top or bottom
  /// that the screen cannot hold goes on over more lines.
  void ApplyBarPlaces(const std::vector<BarPlace>& places);
  void SaveToolBarState();
  void LoadToolBarState();
  /// The layout that waits for the first show, done now.
  void LayOutPending();
  int GetChannelCount() const { return m_channelCount; }
  void SpLimits(uint8_t out[3]) const;

  // --- Status panes, report bar, blinking ---------------------------------------------------
  void UpdateStatusPanes() override;
  void UpdateReportBar() override;
  int UpdateVolumeBarState();
  int IsVolumeBarChanged() const override;
  /// One tick of the 500 ms blink timer.
  void OnTimer();
  int PaintErrorPane(int red);
  int PaintBlinkPane2(int red);
  int SetReportBarWarning(int red);
  int GetBlinkFlag1() const { return m_mdBlink; }
  void SetBlinkFlag1(int v) { m_mdBlink = v; }
  int GetBlinkFlag2() const { return m_adBlink; }
  void SetBlinkFlag2(int v) { m_adBlink = v; }
  int GetReportBlink() const { return m_reportBlink; }
  void SetReportBlink(int v) { m_reportBlink = v; }
  int GetBlinkPhase() const { return m_blinkPhase; }
  bool IsBlinkTimerRunning() const;
  /// A pane's rectangle in the status bar; empty when the indicator set lacks it.
  QRect PaneRect(int paneId) const;
  /// The width a pane takes (0 for the message pane, which takes what is left).
  int PaneWidthOf(int paneId) const;

  // --- Notifications and refresh ------------------------------------------------------------
  /// The worker threads' messages, by wParam; always 1.
  int OnPlayerNotify(intptr_t wParam, intptr_t lParam);
  void UpdateSongWindows() override;
  void UpdateVoiceWindows() override;
  /// Closes the song's windows; until a song window opens again the frame shows no song (the
  /// next one is still being read).
  void CloseToolWindows() override;
  /// The song the frame shows: the application's, unless its windows were closed since.
  CKZ1Doc* ShownSong() const;
  void ResetEditorDialogs() override;
  void UpdateFrameTitle() override { OnUpdateFrameTitle(); }
  bool IsDirectPlayOpen() const override { return m_slots[kDirectPlay] != nullptr; }
  bool OpenDirectPlay(const std::string& path) override;
  bool SongMenuHasCommand(int commandId) const override;
  void OnFileAccessLog();
  void OnUpdateFileAccessLog(ui::CmdUI& cmdUi) const;
  /// The bank MSB, bank LSB and program of each channel's voice, filled by the refreshes.
  const std::array<uint32_t, 16>& ChannelBankMsb() const { return m_bankMsb; }
  const std::array<uint32_t, 16>& ChannelBankLsb() const { return m_bankLsb; }
  const std::array<uint32_t, 16>& ChannelProgram() const { return m_program; }

  // --- Tool windows -------------------------------------------------------------------------
  /// The window in a slot; a modeless dialog not built yet is built here.
  ui::IToolWindow* GetSlot(int slot) const;
  /// The window in a slot as it is: none for a modeless dialog not built yet.
  ui::IToolWindow* BuiltSlot(int slot) const { return slot >= 0 && slot < kSlotCount ? m_slots[slot] : nullptr; }
  /// Builds the modeless dialogs (mixers, velocity change) if they are not built yet, and
  /// brings them to the state the frame's calls so far would have left them in. A batch run
  /// never shows them and never builds them; the window program builds them before its loop.
  void BuildToolDialogs();
  void SetSlot(int slot, ui::IToolWindow* window);
  void SetFrameSlot(const std::string& stateName, ui::MdiFrame* frame) override;
  /// Opens a registered class (activating the window in its slot when there is one); the
  /// window, or null when its class is not registered.
  ui::IToolWindow* OpenToolWindow(int slot, int resourceId, int setting = 0);
  QMdiArea* MdiArea() const { return m_mdiArea; }
  /// The interface font of the tool windows.
  QFont InterfaceFont() const;

  // --- Queries other windows call -----------------------------------------------------------
  int IsDeviceIdle() const;
  int GetSelectedSection() const override;
  bool GetTBOption() const override;
  int GetKeyChange() const override;
  int GetTempoChange() const override;
  void LoadVolumeBar(int direction) override;
  int ApplyMasterVolume() const;
  std::string GetVolumePresetName() const override;
  int GetFMMMode() const { return m_fmmMode; }
  int SetFMMMode(int value);
  bool IsQXCueEnabled() const override { return m_fmmMode != 0; }

  // --- Transport and control bar (MainFrameTransport.cpp) ------------------------------------
  static constexpr int kPlayCommand = 1387;
  static constexpr int kStopCommand = 1391;
  static constexpr int kRewindCommand = 1388;
  void OnRewind();
  void OnRepeat();
  /// Play and Rewind (1387, 1388), and Stop (1391).
  void OnUpdatePlay(ui::CmdUI& cmdUi) const;
  void OnUpdateStop(ui::CmdUI& cmdUi) const;
  /// The up-down notifications: the position before the step and the step; `refuse` vetoes it.
  void OnDeltaposPhSpin(int position, int delta, bool& refuse);
  void OnDeltaposTBSpin(int position, int delta, bool& refuse);
  /// The time-base change of chip modes 3 and 5; 0 without a song, else 1.
  int OnCtrlBarTimebase(int n);
  void OnSelchangeCombo1377();
  void OnSelchangeTBCombo();
  void OnSelchangeKCCombo();
  void OnSelchangeTCCombo();
  /// How Play sends the song to a serial board; 1 when sent. Without one nothing can be sent.
  void SetSongSender(std::function<int()> send) { m_sendSongToBoard = std::move(send); }

  // --- Volume bar (MainFrameVolume.cpp) -----------------------------------------------------
  void OnDeltaposMVSpin(int position, int delta, bool& refuse);
  void OnDeltaposSPSpin(int position, int delta, bool& refuse);
  void OnDeltaposHPSpin(int position, int delta, bool& refuse);
  void OnDeltaposEQSpin(int position, int delta, bool& refuse);
  void OnChangeMVEdit();
  void OnChangeSPEdit();
  void OnChangeHPEdit();
  void OnChangeEQEdit();
  void OnSelchangeVolumePreset();
  void OnVolumeSet();
  void OnUpdateVolumeSet(ui::CmdUI& cmdUi) const;

  // --- Tool-window, voice-transfer, bar, undo, FMM and drop commands (MainFrameCommands.cpp) -
  void OnVoiceList();
  void OnVoiceAssignMap();
  void OnStreamPcmAssignMap();
  void OnEventDensity();
  void OnSTMSize();
  void OnMixer();
  void OnVelocityChange();
  void OnEditUndoRedo();
  /// Toggles a bar (59392 toolbar, 32795 control bar, 40978 report bar, 40985 volume bar).
  void ToggleBar(int commandId);
  void OnCommand32791();
  void OnSendAssignedVoiceMessage();
  void OnSendStreamPcmWaveMessage();

  // --- Voices between the song and the library, contents information (MainFrameVoiceList.cpp)
  /// After 7138: the library's voices over the song's user voices; then the voice windows and
  /// the report bar are refreshed.
  void OnImportFromVoiceList();
  /// After 7139: the song's user voices into the library; then the same refresh.
  void OnExportToVoiceList();
  /// The contents-information dialog of the output profile, with a song in chip modes 3 and 5.
  void OnEditInformation();
  /// A drop of files on the main window.
  void OnDropFiles(const std::vector<std::string>& paths);
  bool HasSendableVoices() const;
  bool HasStreamPcmWaves() const;
  /// The voice editor's operator clip: one 7-byte record.
  static constexpr int kVoiceClipSize = 7;
  void PutVoiceClip(const uint8_t* record) override;
  int GetVoiceClip(uint8_t* record) const override;
  bool HasVoiceClip() const override { return m_voiceClipValid; }

  // --- Voice clipboard ----------------------------------------------------------------------
  static constexpr int kClipEntrySize = 33;
  uint8_t* GetClipEntry() { return m_clipEntry.data(); }
  bool HasClipEntry() const { return m_clipEntryValid; }
  void SetClipEntryValid(bool valid) { m_clipEntryValid = valid; }
  CVoice2* GetClipboard() const { return m_clipVoice2.get(); }
  void SetClipboard(std::unique_ptr<CVoice2> voice);
  CVoiceItem* GetClipVoiceItem() const { return m_clipItem.get(); }
  int GetClipVoiceKind() const { return m_clipKind; }
  /// Replaces the voice item and its kind; the item replaced is deleted.
  void SetClipVoiceItem(CVoiceItem* item, int kind);

  // --- Commands -----------------------------------------------------------------------------
  ui::CommandRouter& Router() { return *m_router; }
  ui::ActionRegistry& Actions() { return *m_actions; }
  bool OnCommand(int id) override;
  bool OnUpdate(int id, ui::CmdUI& cmdUi) override;
  bool HandlesCommand(int id) const override;
  /// The menu model of a resource after the start-up's edits.
  const MenuModel& Menu(int resource) const;
  QToolBar* ToolBar() const { return m_toolBar; }
  QToolBar* ControlBar() const { return m_controlBar; }
  QToolBar* ReportBar() const { return m_reportBarHost; }
  QToolBar* VolumeBar() const { return m_volumeBar; }
  CReportBar* ReportBarWidget() const { return m_reportBar; }
  CTimeEdit* PlayTimeDisplay() const { return m_playTime; }
  /// The status bar's panes by id, left to right (0 the message pane).
  const std::vector<int>& Indicators() const { return m_indicators; }
  QString PaneText(int paneId) const;
  /// The sink's posts reach OnPlayerNotify from now until the frame goes.
  void AttachNotifySink(ui::QtNotifySink* sink);
  /// A target after the frame on the route of commands (the application's commands).
  void AddCommandTarget(ui::ICommandTarget* target) { m_appTargets.push_back(target); }

  // --- IMainFrame ---------------------------------------------------------------------------
  bool LoadFrame(int resourceId) override;
  WindowPlacement GetPlacement() const override;
  PlacementRect GetWindowRect() const override;
  void SetPlacement(const WindowPlacement& placement) override;
  /// The window with the decorations the window manager draws around it (its placement).
  QRect OuterRect() const;
  /// True while the shown window waits for its decorations to take the placement's rectangle.
  bool IsPlacingFrame() const;
  void ShowWindow(int showCmd) override;
  void UpdateWindow() override;
  void DragAcceptFiles(bool accept) override { setAcceptDrops(accept); }
  void DestroyWindow() override;
  void ApplyMenuEdits(const std::vector<MenuEdit>& edits) override;
  void PostCommand(int commandId) override;
  bool OpenSongWindow() override;
  /// Creates the serial board's monitor (handshakes every 300000 ms) when there is none, or
  /// terminates and deletes it.
  void EnableBoardMonitor(bool enable) override;
  CBoardMonitor* GetBoardMonitor() const { return m_boardMonitor.get(); }
  void OnStop() override;
  void OnPlay();
  void SendCommand(int commandId) override { m_router->Dispatch(commandId); }
  IOutputEngine* GetBoardDevice() override { return m_engine.get(); }

  // --- Window hooks -------------------------------------------------------------------------
  void FillSectionCombo() override;
  void AccessLogChanged() override;
  void ChipModeChanged(int chipMode) override;
  void SetVelocityChannelMode(int mode) override;
  void RebuildStreamSizeGraph() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildToolBar();
  bool BuildStatusBar();
  /// The status bar of a window whose panes waited for its first show, with them on it.
  void MakeStatusBar();
  void FinishStatusBar(QStatusBar* bar);
  bool BuildControlBar();
  void SizeSectionCombo();
  bool BuildVolumeBar();
  void BuildReportBar();
  /// A call that reaches the modeless dialogs, kept until they are built.
  struct DialogCall {
    enum Kind { kRefresh, kEnable, kReset, kChipMode, kChannelMode } kind;
    int value;
    bool operator==(const DialogCall&) const = default;
  };
  void CreateToolDialogs();
  /// True when the modeless dialogs are still to be built: the call is kept for them.
  bool DeferDialogCall(DialogCall call);
  static bool IsToolDialogSlot(int slot) { return slot == kMixer4 || slot == kMixer16 || slot == kVelocityChange; }
  void RebuildMenuBar(int resource);
  /// The menus 1008, 1013 and 1014 from the main menu as it stands.
  void BuildToolMenus();
  /// The four bars by id: toolbar, control bar, volume bar, report bar.
  std::vector<std::pair<int, QToolBar*>> Bars() const;
  /// The width of the screen the frame shows on, for the bar lines.
  int ScreenRoom() const;
  void SetPaneText(int paneId, const QString& text);
  void StartBlinkTimer();
  void StopBlinkTimer();
  void PaintPanes(std::initializer_list<int> panes, bool red);
  void RefreshChannelTables();
  void RefreshSlots(std::initializer_list<int> slotList);
  void DockFloatingBarsAtTop();
  /// A floating bar docked at the end of the top, shown or hidden as it was.
  void DockAtTop(QToolBar* bar);
  /// A placement's frame grown to what the bars need.
  QRect FitFrameToBars(const QRect& frame) const;
  QWidget* BarControl(int id) const;
  // Transport and bars.
  void RunPlay();
  void RunStop();
  bool PlayOnSerialBoard(CKZ1Doc& doc);
  void PlayDirectFile();
  /// A new song or played file plays from its start, not from where the last one stopped.
  void PlayFromTheStart();
  void CloseMidiThru();
  void FocusTransportButton(int id);
  void ConnectControlBar();
  void ConnectVolumeBar();
  // Frame commands.
  bool HandlesFrameCommand(int id) const;
  bool RunFrameCommand(int id);
  bool UpdateFrameCommand(int id, ui::CmdUI& cmdUi);
  QToolBar* BarOfCommand(int id) const;
  void ToggleDialog(int slot);
  void ClearCuePoints();
  void RefreshAll();
  CTrillotApp& m_app;

  CTimeEdit* m_playTime = nullptr;
  CNumberEdit* m_timeBase = nullptr;
  CValueEdit* m_mvEdit = nullptr;
  CValueEdit* m_spEdit = nullptr;
  CValueEdit* m_hpEdit = nullptr;
  CValueEdit* m_eqEdit = nullptr;
  uint8_t m_spLimits[3] = {0, 0, 0};
  uint8_t m_eqLimits[3] = {0, 0, 0};
  uint8_t m_hpLimits[3] = {0, 0, 0};
  int m_channelCount = 16;
  int m_timeBaseSpinMax = 0xFFFF;
  QToolBar* m_controlBar = nullptr;
  QToolBar* m_reportBarHost = nullptr;
  CReportBar* m_reportBar = nullptr;
  QToolBar* m_volumeBar = nullptr;
  std::unique_ptr<CBoardMonitor> m_boardMonitor;
  std::array<uint8_t, kClipEntrySize> m_clipEntry{};
  bool m_clipEntryValid = false;
  std::unique_ptr<CVoice2> m_clipVoice2;
  std::unique_ptr<CVoiceItem> m_clipItem;
  int m_clipKind = 0;
  int m_fmmMode = 0;
  std::unique_ptr<IOutputEngine> m_engine;
  int m_mdBlink = 0;
  int m_adBlink = 0;
  QTimer* m_blinkTimer = nullptr;
  int m_reportBlink = 0;
  int m_blinkPhase = 0;
  std::array<ui::IToolWindow*, kSlotCount> m_slots{};
  bool m_toolDialogsBuilt = false;
  std::vector<DialogCall> m_dialogCalls;
  std::array<uint32_t, 16> m_bankMsb{};
  std::array<uint32_t, 16> m_bankLsb{};
  std::array<uint32_t, 16> m_program{};
  uint8_t m_optionByte1 = 0;
  uint8_t m_optionByte2 = 0;
  bool m_created = false;
  bool m_closing = false;
  /// Set when the song's windows close, cleared when a song window opens.
  bool m_songClosed = false;
  bool m_deferLayout = false;
  bool m_layoutPending = false;
  /// Places the frame by the placement: fitted to the bars when they are laid out, and again
  /// once the window manager's decorations are known.
  ui::FramePlacer* m_framePlacer = nullptr;
  /// The menu the menu bar shows once it is filled.
  std::optional<int> m_menuAtShow;

  QToolBar* m_toolBar = nullptr;
  QMdiArea* m_mdiArea = nullptr;
  std::vector<int> m_indicators;
  std::map<int, StatusPane*> m_panes;
  std::map<int, MenuModel> m_menus;
  std::unique_ptr<ui::ActionRegistry> m_actions;
  std::unique_ptr<ui::CommandRouter> m_router;
  std::unique_ptr<ui::MenuBuilder> m_menuBuilder;
  std::unique_ptr<ui::MdiMenuFollower> m_menuFollower;
  ui::QtNotifySink* m_sink = nullptr;
  QObject* m_eventFilter = nullptr;
  MainFrameHooks* m_hooks = nullptr;
  std::vector<ui::ICommandTarget*> m_appTargets;
  std::unique_ptr<ui::ICommandTarget> m_appCommands;
  std::function<int()> m_sendSongToBoard;
  std::array<uint8_t, kVoiceClipSize> m_voiceClip{};
  bool m_voiceClipValid = false;
  // The volume bar's handlers, on the edits above once they are built.
  std::unique_ptr<QtVolumeBarControls> m_volumeControls;
  std::unique_ptr<VolumeBarLogic> m_volume;
};

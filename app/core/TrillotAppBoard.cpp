// The application object's board connection, sound-device set-up and board-link wrappers.
#include <cstdlib>
#include <string>

#include "app/core/BatchNotes.h"
#include "app/core/MessageStyle.h"
#include "app/core/SettingKeys.h"
#include "app/core/TrillotApp.h"
#include "device/BoardMonitor.h"
#include "device/SoundDeviceSetup.h"
#include "platform/host/HostServices.h"
#include "platform/io/Paths.h"
#include "platform/serial/SerialPort.h"
#include "platform/strings/StringTable.h"
#include "platform/sys/Clock.h"
#include "platform/text/Format.h"
#include "song/document/KZ1Doc.h"

namespace {

// Connects the application to a sound board over a serial link, sets the chip mode and sound
// device, checks that the board fits the chip mode, and pushes profile settings to the board
// through the output engine. OpenBoardPort builds the link from a factory and accepts it only
// after a link test and a handshake with a non-zero answer. The wrappers return only the low byte
// of each link result, and return 0 when there is no link. A link that breaks later is caught by
// CheckBoardLink, which ends the process through EndAfterBrokenLink. SwitchBoardMonitor hands a
// monitor callbacks that go through these same wrappers.
constexpr int kMsgUnexpectedProblem = 7081;
constexpr int kMsgIllegalIni = 7083;
constexpr int kMsgExitHeadline = 7127;
constexpr int kMsgBoardUnexpected = 7128;
constexpr int kMsgNonsupportBoard = 7129;
constexpr int kMsgBoardNotFound = 7130;
constexpr int kMsgConfirmReset = 7133;

// A board that keeps answering "\0\0" must not hold the start for ever.
constexpr uint32_t kHandshakeLimitMs = 15000;

std::string Text(int id) { return std::string(platform::strings().Find(id).value_or("")); }

// Keeps bits 0 to 7 of a link result, so 0x1234 becomes 0x34 and a result of 0x100 reads as
// failure.
int LowByte(int value) { return value & 0xFF; }

/// The decimal value of the board's two answer characters.
int DecimalValue(const char answer[2]) {
  // The two characters get a terminator so strtol reads exactly them: {'4','2'} gives 42,
  // {'7','\0'} gives 7, and non-digits give 0.
  const char text[3] = {answer[0], answer[1], '\0'};
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace

IOutputEngine* CTrillotApp::Engine() const { return m_mainFrame ? m_mainFrame->GetBoardDevice() : nullptr; }

void CTrillotApp::EndAfterBrokenLink() {
  // A batch run ends as every run that wrote nothing does: with the line that says so.
  if (HasOutputPath()) platform::messages().NoteForBatch(NothingWrittenText(m_outputPath));
  platform::profile().Flush();  // the exit skips the store's own close
  // The exit code is 1 for a batch run that has an output path and 2 otherwise.
  ExitProcess(HasOutputPath() ? 1 : 2);
}

int CTrillotApp::OpenBoardPort(int port) {
  // Any earlier link is dropped before a new port is tried, so a failed open leaves no link at
  // all.
  m_boardLink.reset();
  // Port 0 means no board: the open succeeds, with the port cleared and the monitor switched off.
  if (port == 0) {
    m_boardComPort = 0;
    if (m_mainFrame) m_mainFrame->EnableBoardMonitor(false);
    return 1;
  }
  const std::string device = SerialDeviceName(port);
  // The name is stored before the open, so NoteBoardSilent can name the device that failed.
  m_boardDevice = device;
  try {
    m_boardLink = m_boardLinkFactory(device);
    // A dead board must not open as a working one: a failed link test fails the open.
    if (!m_boardLink || !TestBoardLink()) return NoBoardAnswers(device);
    char answer[2] = {0, 0};
    const uint32_t start = platform::GetTickCount();
    for (;;) {
      if (!BoardHandshake(answer)) return NoBoardAnswers(device);
      if (answer[0] != 0 || answer[1] != 0) break;
      // The unsigned tick difference still gives the elapsed time when the counter wraps, so a
      // board answering "\0\0" is abandoned after 15000 ms.
      if (platform::GetTickCount() - start >= kHandshakeLimitMs) return NoBoardAnswers(device);
    }
    m_boardReplyValue = DecimalValue(answer);
    m_boardComPort = port;
    if (m_mainFrame) m_mainFrame->EnableBoardMonitor(true);
    // With a song open, the document's flags are reset through MarkSongForBoard; with no song,
    // m_boardFlag is cleared instead.
    if (HasSongOpen()) {
      MarkSongForBoard();
    } else {
      m_boardFlag = 0;
    }
    return 1;
  } catch (...) {
    m_boardLink.reset();
    // A device that could not be opened is named with the system's reason, as a file is.
    if (const platform::FileError failure = CSerialPort::TakeOpenFailure(); failure.code != 0)
      platform::NoteFileFailure(failure);
    return 0;
  }
}

int CTrillotApp::NoBoardAnswers(const std::string& device) {
  // The device opened, so the system has no reason to give: the line says what it waited for.
  if (m_boardLink) NoteBoardSilent(device);
  m_boardLink.reset();
  return 0;
}

void CTrillotApp::NoteBoardSilent(const std::string& device) const {
  platform::messages().NoteForBatch(
      platform::Format(ProgramText("batch.boardSilent", "%s: No board answers."), platform::PrintableName(device)));
}

void CTrillotApp::NoteBoardSilent() const {
  if (m_boardLink) NoteBoardSilent(m_boardDevice);
}

int CTrillotApp::CheckBoardLink() {
  // Having no link counts as a working link; only an existing link that fails its test ends the
  // process.
  if (m_boardLink && !TestBoardLink()) {
    // A board that stopped answering is named as one that never answered.
    NoteBoardSilent();
    platform::ShowMessage(kMsgUnexpectedProblem);
    EndAfterBrokenLink();
    return 0;
  }
  return 1;
}

int CTrillotApp::SetHardwareMode(int chipMode) {
  IOutputEngine* engine = Engine();
  int result = 0;
  // Only chip modes 3 and 5 are accepted. Any other value returns 0 and leaves the chip mode
  // unchanged.
  if (chipMode == 3) {
    SetChipMode(3);
    result = engine ? engine->SetupSoundDevice(3) : 0;
  } else if (chipMode == 5) {
    // Mode 5 takes its chip mode from the profile setting rather than from the argument.
    SetChipMode(ReadProfileSetting(profile_keys::kTrMode));
    // Selector 4 belongs to a switch that is fixed at 1.
    result = engine ? engine->SetupSoundDevice(2) : 0;
  } else {
    return 0;
  }
  // The status panes are refreshed only when the sound device set-up returned exactly 1.
  if (result == 1 && m_mainFrame) m_mainFrame->UpdateStatusPanes();
  return result;
}

int CTrillotApp::CheckBoardForChipMode(int chipMode, int showFlag) {
  std::string text;
  int fit = 0;
  if (chipMode == 3) {
    fit = CheckBoardKZ3(text);
  } else if (chipMode == 5) {
    fit = CheckBoardKZ5(text);
  } else {
    text = Text(kMsgIllegalIni);
  }
  // The reason is shown only when the caller asks for it with showFlag 1; in batch runs the
  // message box call leaves it out.
  if (!fit && showFlag == 1) {
    platform::messages().DoMessageBoxUnlessBatch(0, text, message_box::kIconStop, 0);
  }
  return fit;
}

int CTrillotApp::CheckBoardKZ3(std::string& text) {
  IOutputEngine* engine = Engine();
  if (m_chipMode != 3 || !engine) return 0;
  const int kind = engine->GetConnectionKind();
  // Connection kinds 3 and 4 fit without asking the board, and any kind other than 1 does not fit,
  // with the text left empty.
  if (kind == 3 || kind == 4) return 1;
  if (kind != 1) return 0;
  text = Text(kMsgExitHeadline);
  if (engine->OpenBoard(0) == 0) {
    text += Text(kMsgBoardNotFound);
    return 0;
  }
  const int value = engine->QueryBoard(2);
  // Query 2 answering 0 means the board's kind is known, and query 3 then decides the fit. An
  // answer of 1 means an unsupported board, and any other answer means none was found.
  if (value == 0) return engine->QueryBoard(3) != 0 ? 1 : 0;
  text += Text(value == 1 ? kMsgNonsupportBoard : kMsgBoardNotFound);
  return 0;
}

// Reports no fit for every board, so the mode 5 check always returns 0.
int CTrillotApp::CheckBoardKZ5(std::string&) { return 0; }

void CTrillotApp::ApplyStreamPcmReserve() {
  IOutputEngine* engine = Engine();
  if (!engine) return;
  if (m_chipMode == 3) {
    // In mode 3 the board is reset first, then gets its mode, the stream PCM reserve and a fixed
    // 100, and after those the profile parameters and blink settings.
    engine->ResetBoard();
    engine->SendBoardCommand11(ModeValueFromSetting(ReadProfileSetting(profile_keys::kModeSetting)));
    engine->SendBoardCommand07(ReadProfileSetting(profile_keys::kStreamPCMReserve));
    engine->SendBoardCommand09b(100);
    GetProfileParam();
    ApplyBlinkSettings();
  } else if (m_chipMode == 5) {
    // In mode 5 the profile parameters are sent only on connection kind 4, and the blink settings
    // are always sent.
    if (engine->GetConnectionKind() == 4) GetProfileParam();
    ApplyBlinkSettings();
  }
}

void CTrillotApp::ApplyBlinkSettings() {
  IOutputEngine* engine = Engine();
  if (!engine) return;
  engine->SendBoardParam03_06(ReadProfileSetting(profile_keys::kBlinkLED));
  engine->SendBoardParam03_09(ReadProfileSetting(profile_keys::kBlinkMTR));
}

void CTrillotApp::GetProfileParams(uint8_t& a, uint8_t& b, uint8_t& c, uint8_t& d) const {
  ProfileParams p = ::GetProfileParams(m_outputProfile, m_makerId, m_mainFrame && m_mainFrame->GetTBOption());
  a = p.a;
  b = p.b;
  c = p.c;
  d = p.d;
}

void CTrillotApp::GetProfileParam() {
  uint8_t a = 0, b = 0, c = 0, d = 0;
  GetProfileParams(a, b, c, d);
  IOutputEngine* engine = Engine();
  // A first byte of 0xFF means the profile has no parameters to send.
  if (a == 0xFF || !engine) return;
  engine->SendBoardCommand13(a, b, c, d);
}

int CTrillotApp::SendNativeReset(int confirm) {
  if (confirm == 1 && platform::ShowMessage(kMsgConfirmReset) != message_box::kIdOk) return 0;
  IOutputEngine* engine = Engine();
  if (!engine) return 0;
  const int kind = engine->GetConnectionKind();
  // For connection kinds 2 to 4 the hardware mode is set again first; if that fails, the run ends
  // as it does for a broken link.
  if (kind >= 2 && kind <= 4 && !SetHardwareMode(m_chipMode)) {
    platform::ShowMessage(kMsgUnexpectedProblem);
    EndAfterBrokenLink();
    return 0;
  }
  m_mainFrame->OnStop();
  ApplyStreamPcmReserve();
  if (engine->GetConnectionKind() == 1) m_mainFrame->LoadVolumeBar(1);
  // The result is 1 only when a song is open and is flagged as unsent.
  int result = HasSongOpen() ? MarkSongForConversion() : 0;
  engine->ClearSentState();
  return result;
}

// --- Board-link wrappers ---------------------------------------------------------------------

int CTrillotApp::StartBoardPlayback() {
  // Playback starts only on a song that is already on the board.
  if (!m_boardLink || !m_songOnBoard) return 0;
  return LowByte(m_boardLink->SetPlayParams(0, GetMasterVolume(), GetHpVolume()));
}

int CTrillotApp::ResetBoardLink() {
  if (!m_boardLink || !m_songOnBoard) return 0;
  return LowByte(m_boardLink->Reset());
}

int CTrillotApp::RewindBoardPlayback() {
  if (!m_boardLink || !m_songOnBoard) return 0;
  // Only the local playback state is reset; nothing is sent to the board.
  m_boardPlaybackState = 0;
  return 1;
}

int CTrillotApp::SendBoardSetup(int a, const uint8_t p[8], int c, int d) {
  if (!m_boardLink) return 0;
  return LowByte(m_boardLink->SendSetup(a, p, c, d, GetMasterVolume(), GetHpVolume()));
}

int CTrillotApp::BoardHandshake(char answer[2]) {
  if (!m_boardLink) return 0;
  return LowByte(m_boardLink->Handshake(answer));
}

int CTrillotApp::QueryBoardStatus(uint32_t* result) {
  if (!m_boardLink) return 0;
  return LowByte(m_boardLink->QueryStatus(result, m_boardQueryParam));
}

int CTrillotApp::TestBoardLink() {
  if (!m_boardLink) return 0;
  char scratch[2] = {0, 0};
  // A link test is a handshake whose answer is thrown away.
  return LowByte(m_boardLink->Handshake(scratch));
}

bool CTrillotApp::HasSongOpen() const { return m_document != nullptr; }

void CTrillotApp::MarkSongForBoard() {
  // Sets the document's modified flags to 0.
  if (m_document) m_document->SetModifiedFlags(0);
}

int CTrillotApp::MarkSongForConversion() {
  if (!m_document) return 0;
  // Adds the unsent flag on top of the flags the document already has.
  m_document->AddModifiedFlags(CKZ1Doc::kFlagUnsent);
  return 1;
}

void CTrillotApp::SwitchBoardMonitor(std::unique_ptr<CBoardMonitor>& monitor, bool enable) {
  // Disabling terminates the monitor before destroying it. Enabling does nothing when a monitor
  // already exists.
  if (!enable) {
    if (monitor) monitor->Terminate();
    monitor.reset();
    return;
  }
  if (monitor) return;
  BoardMonitorPolls polls;
  // The polls capture this object, so the monitor must be switched off before the application
  // object is destroyed.
  polls.queryStatus = [this](uint32_t* value) { return QueryBoardStatus(value); };
  polls.handshake = [this](char answer[2]) { return BoardHandshake(answer); };
  monitor = std::make_unique<CBoardMonitor>(CBoardMonitor::kIdlePeriodMs, std::move(polls), &platform::notify());
}

// The output engine's playback: Play, Stop and the one playback thread.
#include <system_error>

#include "device/AppPlayState.h"
#include "device/MidiOutCtrl.h"
#include "device/PlaybackThreads.h"
#include "platform/host/HostServices.h"
#include "song/document/KZ1Doc.h"

namespace {

constexpr int kMsgCannotPlay = 7001;
constexpr int kMsgCannotOpenMidiDevice = 7002;
constexpr int kPhraseProfile = 4;
// How long Stop waits for its stop message to leave a port that queues it (a few of a JACK
// server's periods); a message still waiting then is followed after Stop has returned.
constexpr uint32_t kStopMessageWaitMs = 100;

int ChipMode() { return platform::settings().GetChipMode(); }

}  // namespace

void TMidiOutCtrl::SetThreadFactory(ThreadFactory factory) {
  m_threadFactory = factory ? std::move(factory) : [](std::function<void()> body) { return std::thread(std::move(body)); };
}

bool TMidiOutCtrl::StartThread(std::function<void()> body) {
  // One thread at a time: one that ended by itself is joined first, a running one is ended.
  if (m_thread.joinable()) {
    if (!m_threadEnded.load()) {
      const bool playing = m_playing.exchange(false);
      JoinThread();
      m_playing.store(playing);
    } else {
      JoinThread();
    }
  }
  m_threadEnded.store(false);
  try {
    m_thread = m_threadFactory([this, body = std::move(body)] {
      body();
      m_threadEnded.store(true);
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void TMidiOutCtrl::JoinThread() {
  if (m_thread.joinable()) m_thread.join();
  m_thread = std::thread();
}

void TMidiOutCtrl::BeginPlay() {
  // The last play's stop message is no longer followed before its play's telling is forgotten.
  m_boardPlayPort.Begin();
  m_deviceLossTold.store(false);
  if (++m_playId == 0) m_playId = 1;
  TieEmulatorStop(m_playId);
  ReleasePlayDevice();
  m_holdPlayDevice = true;
}

// The Stop command the emulator posts at the end of what it plays carries the play, as a playback
// thread's does: once a Stop has ended that play, a late one never stops the next.
void TMidiOutCtrl::TieEmulatorStop(uint32_t play) {
  m_player.SetNotify(&platform::notify(), platform::kWmCommand, platform::kStopCommand, static_cast<intptr_t>(play));
}

void TMidiOutCtrl::WatchBoardPlay() {
  if (m_connectionKind == 1) m_boardPlayPort.Watch();
}

void TMidiOutCtrl::TellDeviceLost() {
  if (!m_deviceLossTold.exchange(true)) platform::ShowMessage(kMsgCannotOpenMidiDevice);
}

bool TMidiOutCtrl::IsPlayToStop(intptr_t play) const {
  return play == 0 || (m_stoppablePlay != 0 && play == static_cast<intptr_t>(m_stoppablePlay));
}

// The stop message of a board play whose ports are gone did not reach the board, which may play
// on: the user is told, unless the play's thread has told already. Nor does one that the port
// still holds (a server that stalls) when the port is lost before it leaves.
void TMidiOutCtrl::EndBoardPlay() {
  if (!m_boardPlayPort.IsWatched()) return;
  const bool gone = m_boardPlayPort.IsGone();
  m_boardPlayPort.Unwatch();
  if (gone) {
    TellDeviceLost();
    return;
  }
  m_boardPlayPort.FollowLastMessage(kStopMessageWaitMs, [this] { TellDeviceLost(); });
}

int TMidiOutCtrl::Play() {
  const int result = StartPlay();
  // A play that did not start holds no device: what follows goes to the chosen one.
  if (m_stoppablePlay != m_playId) ReleasePlayDevice();
  return result;
}

int TMidiOutCtrl::StartPlay() {
  ClearBoardOk();
  BeginPlay();
  platform::INotifySink* sink = &platform::notify();
  const int chip = ChipMode();
  if (chip == 1) {
    const CKZ1Doc* doc = platform::registry().document;
    if (!doc) return 0;
    auto rounds = std::make_shared<PlayThreadRounds>(*this, CopySongForPlay(*doc, platform::registry().voiceLibrary),
                                                     sink);
    m_playing.store(true);
    // A thread that cannot be created leaves nothing playing.
    if (!StartThread([rounds] {
          if (rounds->Begin()) RunRounds(*rounds);
        })) {
      m_playing.store(false);
      return 0;
    }
    m_stoppablePlay = m_playId;
    return 1;
  }
  if (chip == 2) {
    m_playing.store(true);
    // A song that cannot go to the board (no port to be had) is told as in chip modes 3 and 5.
    if (!PrepareBoardPlay()) {
      Stop();
      platform::ShowMessage(kMsgCannotPlay);
      return 1;
    }
    auto rounds = std::make_shared<PositionThreadRounds>(
        *this, sink, PositionThreadStart(platform::registry().document, chip, GetLoopMode()));
    if (!StartThread([rounds] {
          rounds->Begin();
          RunRounds(*rounds);
        })) {
      m_playing.store(false);
      return 0;
    }
    m_stoppablePlay = m_playId;
    WatchBoardPlay();
    return 1;
  }
  if (chip == 3 || chip == 5) {
    m_playing.store(true);
    const int prepared =
        platform::settings().GetOutputProfile() == kPhraseProfile ? play_midi_list_KZ3Phrase() : play_midi_list_KZ3();
    if (!prepared) {
      Stop();
      platform::ShowMessage(kMsgCannotPlay);
      return 1;
    }
    m_playing.store(true);
    if (!StartBoardPositionThread()) {
      Stop();
      return 0;
    }
    m_stoppablePlay = m_playId;
    WatchBoardPlay();
    return 1;
  }
  return 0;
}

bool TMidiOutCtrl::StartBoardPositionThread() {
  auto rounds =
      std::make_shared<BoardPositionThreadRounds>(*this, &platform::notify(), platform::registry().document != nullptr);
  return StartThread([rounds] {
    rounds->Begin();
    RunRounds(*rounds);
  });
}

int TMidiOutCtrl::PlayDirect() {
  BeginPlay();
  int result = 1;
  if (PrepareDirectPlay()) {
    m_playing.store(true);
    if (StartBoardPositionThread()) {
      m_stoppablePlay = m_playId;
      WatchBoardPlay();
    } else {
      m_playing.store(false);
      result = 0;
    }
  }
  if (m_stoppablePlay != m_playId) ReleasePlayDevice();
  return result;
}

void TMidiOutCtrl::SendStopMessage() {
  const uint8_t stop[] = {0xF0, kMaker, 0x79, 0x05, 0x7E, 0x03, 0x00, 0xF7};
  SendSysEx(stop, sizeof stop);
}

int TMidiOutCtrl::Stop() {
  // The Stop that ends a play still sends to the play's device; a Stop within a play's start (a
  // board query's) leaves the play its device.
  const bool endsPlay = m_stoppablePlay != 0;
  // A Stop command that the play's thread or the emulator posted meanwhile finds the play ended;
  // what the emulator plays from now on outside a play (a voice's audition) ends with a Stop tied
  // to no play.
  m_stoppablePlay = 0;
  TieEmulatorStop(0);
  switch (ChipMode()) {
    case 1:
      m_playing.store(false);
      JoinThread();
      break;
    case 2:
      SendStopMessage();
      ResetMidiOut(m_out.get());
      ClosePorts(m_out, m_in);
      m_playing.store(false);
      JoinThread();
      EndBoardPlay();
      break;
    case 3:
    case 5:
      m_playing.store(false);
      if (m_connectionKind == 1) {
        if (platform::settings().GetOutputProfile() == kPhraseProfile) {
          SendChannelValue13(m_phraseChannel, 2);
        } else {
          SendStopMessage();
        }
      } else if (IsEmulatorConnection()) {
        m_player.Stop(0);
      }
      JoinThread();
      EndBoardPlay();
      break;
    default:
      break;
  }
  if (endsPlay) ReleasePlayDevice();
  return 1;
}

int TMidiOutCtrl::SetLoopMode(int section) {
  m_section.store(section);
  return 1;
}

int TMidiOutCtrl::SetStartTime(int flag, uint32_t ms) {
  // The time is published before the flag, so a thread that sees the flag sees the time.
  m_restartTime.store(ms, std::memory_order_relaxed);
  m_restartFlag.store(flag, std::memory_order_release);
  return 1;
}

bool TMidiOutCtrl::TakeRestart(uint32_t& ms) {
  if (m_restartFlag.exchange(0, std::memory_order_acq_rel) == 0) return false;
  ms = m_restartTime.exchange(0, std::memory_order_relaxed);
  return true;
}

int TMidiOutCtrl::SetRewind(int flag) {
  m_rewind = flag;
  if (flag && IsEmulatorConnection()) m_player.Seek(0);
  return 1;
}

void TMidiOutCtrl::ClearSentState() { appPlayState().directPlayImageSent.store(false); }

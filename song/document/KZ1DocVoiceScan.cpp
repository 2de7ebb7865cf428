// The voice scan: which voices the song's events play, assigned to voice slots or asked for.
#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

#include "platform/host/HostServices.h"
#include "song/SongPrimitives.h"
#include "song/VoiceAddr.h"
#include "song/VoiceItem.h"
#include "song/document/ImportSupport.h"
#include "song/document/KZ1Doc.h"

namespace {

constexpr int kDrumChannel = 9;  // channel 10
constexpr int kArea = CVoiceAssignTable::kAreaSize;
constexpr uint32_t kStopCue = 9;
constexpr int kFourOperatorsInGmMode = 7056;

struct VoiceQuery {
  int channel;
  int msb;
  int lsb;
  int program;
  int note;
};

/// A voice as a slot holds it: bank MSB, bank LSB, program and note.
using VoiceKey = std::tuple<int, int, int, int>;

class VoiceScan {
 public:
  // The settings stay as they are for the whole scan: read once, not at every note.
  // With `voices` the scan assigns nothing and gathers there every voice it would assign.
  VoiceScan(CKZ1Doc& doc, const VoiceQuery* query, std::set<VoiceKey>* voices = nullptr)
      : m_doc(doc),
        m_query(query),
        m_voices(voices),
        m_mode(GetModeSetting()),
        m_outputProfile(platform::settings().GetOutputProfile()) {}

  /// Assignment: false at the first voice that cannot be assigned. Query: true when found.
  /// Gathering: true.
  bool Run();
  /// After a failed assignment: the voice for which no slot was free, if that was why.
  const std::optional<VoiceKey>& GetVoiceWithoutSlot() const { return m_withoutSlot; }

 private:
  enum class Outcome { kGoOn, kFound, kFailed };

  Outcome OnEvent(const CMidiMsg& m);
  Outcome OnNote(int k, uint8_t note);
  void OnProgram(int k, uint8_t program);
  bool Matches(int k, const CVoiceAddr& a) const;
  bool Assign(int k, const CVoiceAddr& a);
  bool IsRefusedInGmMode(int slot) const;
  bool AssignPendingChannels();
  bool EnsureOneVoice();

  CKZ1Doc& m_doc;
  const VoiceQuery* m_query;
  std::set<VoiceKey>* m_voices;
  std::optional<VoiceKey> m_withoutSlot;
  const int m_mode;
  const int m_outputProfile;
  CVoiceAddr m_building[16];
  CVoiceAddr m_sounding[16];
  bool m_initialSet[16] = {};
  bool m_afterStop = false;

  // The voice a channel's last note found among the assigned ones: a note of the same voice
  // finds the same slot while no voice is assigned anew, and the channel already holds it.
  struct FoundVoice {
    bool valid = false;
    int msb = 0, lsb = 0, program = 0, note = 0;
    uint32_t assigned = 0;  // m_assigned when it was found
  };
  FoundVoice m_found[16];
  uint32_t m_assigned = 0;  // voices assigned by the scan so far
};

bool VoiceScan::Run() {
  for (const auto& m : *m_doc.GetMidiList()) {
    const Outcome outcome = OnEvent(*m);
    if (m->GetExtra() == kStopCue) m_afterStop = true;
    if (outcome == Outcome::kFound) return true;
    if (outcome == Outcome::kFailed) return false;
  }
  if (m_query) return false;
  if (m_voices) return AssignPendingChannels();
  return AssignPendingChannels() && EnsureOneVoice();
}

VoiceScan::Outcome VoiceScan::OnEvent(const CMidiMsg& m) {
  if (m.GetLength() < 2) return Outcome::kGoOn;
  const uint8_t status = m.GetByte(0);
  const int k = status & 0x0F;
  switch (status & 0xF0) {
    case 0xB0:
      if (m.GetLength() < 3) break;
      if (m.GetByte(1) == 0) m_building[k].SetBankMsb(m.GetByte(2));
      if (m.GetByte(1) == 32) m_building[k].SetBankLsb(m.GetByte(2));
      break;
    case 0xC0:
      OnProgram(k, m.GetByte(1));
      break;
    case 0x90:
      return OnNote(k, m.GetByte(1));
    default:
      break;
  }
  return Outcome::kGoOn;
}

void VoiceScan::OnProgram(int k, uint8_t program) {
  CVoiceAddr& b = m_building[k];
  b.SetProgram(program);
  if (!b.IsBankMsbSet()) b.SetBankMsb(0);
  if (!b.IsBankLsbSet()) b.SetBankLsb(0);
  CVoiceAddr& s = m_sounding[k];
  s.SetBankMsb(b.GetBankMsb());
  s.SetBankLsb(b.GetBankLsb());
  s.SetProgram(b.GetProgram());
  // After the stop point a program change waits for no note.
  s.SetPending(m_afterStop ? 0 : 1);
}

VoiceScan::Outcome VoiceScan::OnNote(int k, uint8_t note) {
  CVoiceAddr& s = m_sounding[k];
  s.SetNote(note);
  if (!s.IsProgramSet()) {
    s.SetBankMsb(0);
    s.SetBankLsb(0);
    s.SetProgram(0);
    s.SetPending(m_afterStop ? 0 : 1);
  }
  if (!s.IsBankLsbSet()) s.SetBankLsb(0);
  if (!s.IsBankMsbSet()) s.SetBankMsb(0);
  bool accepted = true;
  switch (s.GetBankMsb()) {
    case 124:
      if (s.GetBankLsb() > 10) s.SetBankLsb(0);
      break;
    case 125:
      if (s.GetBankLsb() != 0) s.SetBankLsb(0);
      if (s.GetProgram() > 10) s.SetProgram(0);
      accepted = note >= 13 && note <= 91;
      break;
    case 0:
      break;
    default:
      accepted = false;
      break;
  }
  Outcome outcome = Outcome::kGoOn;
  if (accepted && m_query) {
    if (Matches(k, s)) outcome = Outcome::kFound;
  } else if (accepted && !Assign(k, s)) {
    outcome = Outcome::kFailed;
  }
  s.SetPending(0);
  return outcome;
}

bool VoiceScan::Matches(int k, const CVoiceAddr& a) const {
  const VoiceQuery& q = *m_query;
  if (q.channel != 255 && q.channel != k) return false;
  if (a.GetBankMsb() != q.msb || a.GetBankLsb() != q.lsb || a.GetProgram() != q.program) {
    return false;
  }
  return q.note >= 255 || a.GetNote() == q.note;
}

bool VoiceScan::Assign(int k, const CVoiceAddr& a) {
  const int msb = a.GetBankMsb();
  const int lsb = a.GetBankLsb();
  const int program = a.GetProgram();
  // Drum voices are told apart by their note; melodic voices carry note 0.
  const bool byNote = msb == 125 || (msb == 0 && k == kDrumChannel);
  const int note = byNote && a.IsNoteSet() ? a.GetNote() : 0;
  if (m_voices) {
    m_voices->emplace(msb, lsb, program, note);
    return true;
  }
  const int wanted = byNote ? note : 255;
  FoundVoice& last = m_found[k];
  if (last.valid && last.assigned == m_assigned && last.msb == msb && last.lsb == lsb &&
      last.program == program && last.note == wanted) {
    return true;
  }
  last.valid = false;
  int slot = m_doc.FindVoiceIndex(msb, lsb, program, wanted);
  const bool found = slot >= 0;
  if (!found) {
    slot = m_doc.FindUnusedVoiceSlot(msb, lsb, program, note);
    ++m_assigned;
    if (slot < 0) {
      m_withoutSlot = VoiceKey(msb, lsb, program, note);
      return false;
    }
    if (!m_doc.AssignVoice(slot, msb, lsb, program, note)) return false;
  }
  if (IsRefusedInGmMode(slot)) {
    platform::ShowMessage(kFourOperatorsInGmMode);
    return false;
  }
  m_doc.SetChannelSlot(k, slot, 0);
  m_doc.SetChannelSlotFlag(k, slot);
  if (!m_initialSet[k]) {
    m_doc.SetChannelVoiceSlot(k, slot);
    m_initialSet[k] = true;
  }
  if (found) last = {true, msb, lsb, program, wanted, m_assigned};
  return true;
}

bool VoiceScan::IsRefusedInGmMode(int slot) const {
  if ((m_mode != 1 && m_mode != 2) || m_outputProfile == 4 || m_outputProfile == 6) return false;
  const CVoiceItem* item = m_doc.GetVoiceItem(slot);
  return item && !item->IsPcm() && item->GetOperatorCount() == 4 && !item->IsUserEditable();
}

bool VoiceScan::AssignPendingChannels() {
  const auto& s = platform::settings();
  const int chip = s.GetChipMode();
  const int profile = s.GetOutputProfile();
  const int maker = s.GetMakerID();
  const bool keepsProgramOnly =
      (chip == 3 && profile == 1 && maker == 4) || (chip == 5 && profile == 7 && maker == 2);
  if (!keepsProgramOnly) return true;
  for (int k = 0; k < 16; ++k) {
    if (m_sounding[k].GetPending() != 0 && !Assign(k, m_sounding[k])) return false;
  }
  return true;
}

bool VoiceScan::EnsureOneVoice() {
  for (int i = 0; i < CVoiceAssignTable::kSlotCount; ++i) {
    if (m_doc.GetVoiceBankMsb(i) < CVoiceAssignTable::kUnset) return true;
  }
  const int slot = m_doc.FindUnusedVoiceSlot(0, 0, 0, 0);
  return slot >= 0 && m_doc.AssignVoice(slot, 0, 0, 0, 0) != 0;
}

}  // namespace

bool CKZ1Doc::SetVAMFromMidiList() {
  const int chip = platform::settings().GetChipMode();
  if (chip != 3 && chip != 5) return true;
  VoiceScan scan(*this, nullptr);
  if (scan.Run()) return true;
  const std::optional<VoiceKey>& full = scan.GetVoiceWithoutSlot();
  if (!full) return false;
  // The voices of the area that had no room count: the other area's have slots of their own.
  const auto area = [this](const VoiceKey& v) {
    return IsSecondAreaVoice(std::get<0>(v), std::get<1>(v), std::get<2>(v), std::get<3>(v));
  };
  std::set<VoiceKey> voices;
  VoiceScan(*this, nullptr, &voices).Run();
  const auto needed = std::count_if(voices.begin(), voices.end(),
                                    [&](const VoiceKey& v) { return area(v) == area(*full); });
  // Said only when the song's own voices are more than the area holds: a merge into a song
  // whose old voices still hold their slots can run out with fewer.
  if (needed > kArea) songimport::NoteTooManyVoices(static_cast<int>(needed), kArea);
  return false;
}

bool CKZ1Doc::FindVoiceUse(int channel, int msb, int lsb, int program, int note) {
  const VoiceQuery query{channel, msb, lsb, program, note};
  return VoiceScan(*this, &query).Run();
}

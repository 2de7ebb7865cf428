// The voice library: lookups, marked setters, user waves and the default voices by chip mode.
#include "song/VoiceLibrary.h"

#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/HostServices.h"
#include "platform/io/FileIo.h"
#include "platform/io/Paths.h"
#include "song/MemStream.h"
#include "song/NamedBlock.h"

namespace {

constexpr int kMelodyBank = 124;
constexpr int kDrumBank = 125;
constexpr int kFixedLsb = 10;
constexpr int kFixedDrumProgram = 10;
// A note at or above this value makes FindOrCreateVoice look the voice up by program alone.
constexpr int kNoNote = 255;
// After the default bank loads, these slots of the bank are copied into the user wave blocks.
constexpr int kUserWaveSlots[] = {15, 23, 31};

// Output profiles whose banks carry FM voices only.
bool IsPhraseProfile(int profile) { return profile == 4 || profile == 6; }

std::string AppFile(const char* name) {
  return platform::JoinPath(platform::settings().GetAppDir(), name);
}

/// Loads a default voice file; one that cannot be read at all is named with the system's reason
/// (one that reads but holds no bank is left to the caller's message).
bool LoadNamingFailure(CVoiceBank& bank, const std::string& path, int mode) {
  // A failure is reported only when CheckRegularFile finds an error code. A file that reads but
  // holds no bank returns false without a report.
  if (bank.LoadFile(path, mode)) return true;
  if (const platform::FileError error = platform::CheckRegularFile(path); error.code != 0)
    platform::NoteFileFailure(error);
  return false;
}

}  // namespace

CVoiceLibrary::CVoiceLibrary() = default;

CVoiceLibrary::~CVoiceLibrary() {
  for (auto& wave : m_userWaves) wave.reset();
}

// Chip mode 1 copies the normal table, mode 2 loads an optional file, and mode 3 loads the bank.
// Every other mode does nothing and succeeds.
bool CVoiceLibrary::LoadDefaultVoices() {
  switch (platform::settings().GetChipMode()) {
    case 1:
      m_copyTable = m_normalTable;
      return true;
    case 2:
      // The generation-2 defaults are optional: a missing file leaves the list as it is.
      m_voice2List.LoadFile(AppFile("DefKZ2FM.vkz"));
      return true;
    case 3:
      return LoadDefaultBank();
    default:
      return true;
  }
}

bool CVoiceLibrary::LoadDefaultBank() {
  // A KZ-3 setting of 1 or 2 selects the 32 file and any other value selects the 16 file. A phrase
  // profile selects the P file and loads it FM-only.
  const int setting = platform::profile().GetProfileInt("Setting", "KZ-3_ModeSetting", 0);
  const bool phrase = IsPhraseProfile(platform::settings().GetOutputProfile());
  const bool wide = setting == 1 || setting == 2;
  const char* file = phrase ? (wide ? "DefKZ3P_32.vk3" : "DefKZ3P_16.vk3")
                            : (wide ? "DefKZ3_32.vk3" : "DefKZ3_16.vk3");
  const bool loaded =
      LoadNamingFailure(m_bank, AppFile(file), phrase ? CVoiceBank::kLoadFmOnly : CVoiceBank::kLoadAll);
  // The fixed copies are made even when loading failed, and they are made before the user file
  // loads, so changes the user file makes do not reach them.
  AddFixedBankCopies();
  if (!loaded) return false;

  const std::string user = AppFile(phrase ? "DefKZ3P_U.vk3" : "DefKZ3_U.vk3");
  // The user file is optional, but when it exists and fails to load, the whole call fails.
  if (std::filesystem::exists(user) && !LoadNamingFailure(m_bank, user, CVoiceBank::kLoadAll)) {
    return false;
  }
  for (int slot : kUserWaveSlots) {
    if (const CNamedBlock* wave = m_bank.GetWaveSlot(slot)) SetWaveBlock(slot, *wave);
  }
  return true;
}

// The fixed banks are copies of the defaults: melody voices at LSB 10 with ALG 0, drum voices
// at program 10.
void CVoiceLibrary::AddFixedBankCopies() {
  // Nearly always no voice of the bank is at a copy's address yet: such a copy is added
  // without the search of the whole bank that storing it would make, 256 times over.
  bool heldMelody[256] = {};
  // These flags are indexed by program and by note. The arrays hold 256 entries, so any uint8_t
  // value indexes them.
  bool heldDrum[256] = {};
  CVoiceBankIter it(m_bank);
  while (const CVoiceItem* item = it.NextItem()) {
    if (item->GetBankMsb() == kMelodyBank && item->GetBankLsb() == kFixedLsb) {
      heldMelody[item->GetProgram()] = true;
    } else if (item->GetBankMsb() == kDrumBank && item->GetBankLsb() == 0 &&
               item->GetProgram() == kFixedDrumProgram) {
      heldDrum[item->GetNote()] = true;
    }
  }
  for (int program = 0; program < 128; ++program) {
    const CVoiceItem* voice = m_bank.FindByProgram(kMelodyBank, 0, program);
    if (!voice) continue;
    // The copy is made before the held check so that the ALG 0 change reaches both the replacing
    // path and the adding path.
    auto copy = std::make_unique<CVoiceItem>(*voice);
    copy->SetAlgorithm(0);
    if (heldMelody[program]) {
      m_bank.SetVoiceByProgram(kMelodyBank, kFixedLsb, program, *copy);
      continue;
    }
    copy->SetBankMsb(kMelodyBank);
    copy->SetBankLsb(kFixedLsb);
    copy->SetProgram(static_cast<uint8_t>(program));
    m_bank.AddItem(copy.release());
  }
  for (int note = 0; note < 128; ++note) {
    const CVoiceItem* voice = m_bank.FindVoice(kDrumBank, 0, 0, note);
    if (!voice) continue;
    // A drum copy changes nothing but its address, so the source voice is passed directly to
    // SetVoice.
    if (heldDrum[note]) {
      m_bank.SetVoice(kDrumBank, 0, kFixedDrumProgram, note, *voice);
      continue;
    }
    auto copy = std::make_unique<CVoiceItem>(*voice);
    copy->SetBankMsb(kDrumBank);
    copy->SetBankLsb(0);
    copy->SetProgram(kFixedDrumProgram);
    copy->SetNote(static_cast<uint8_t>(note));
    m_bank.AddItem(copy.release());
  }
}

// On a miss, the caller gets the shared work voice, freshly cleared. The next miss overwrites it.
CVoice2* CVoiceLibrary::GetVoice2(int bank, int program) {
  if (CVoice2* voice = m_voice2List.Find(bank, program)) return voice;
  m_workVoice2.Clear();
  return &m_workVoice2;
}

CVoiceItem* CVoiceLibrary::FindOrCreateVoice(int msb, int lsb, int program, int note) {
  CVoiceItem* found = note < kNoNote ? m_bank.FindVoice(msb, lsb, program, note)
                                     : m_bank.FindByProgram(msb, lsb, program);
  if (found) return found;
  // The returned work item is not in the bank, and the next miss clears it.
  m_workItem.Clear();
  m_workItem.SetBankMsb(static_cast<uint8_t>(msb));
  m_workItem.SetBankLsb(static_cast<uint8_t>(lsb));
  m_workItem.SetProgram(static_cast<uint8_t>(program));
  if (note < kNoNote) m_workItem.SetNote(static_cast<uint8_t>(note));
  return &m_workItem;
}

void CVoiceLibrary::MarkModified() {
  m_modified = 1;
  platform::ui().SetDocumentModified();
}

bool CVoiceLibrary::SetVoice2(int bank, int program, const CVoice2& voice) {
  m_voice2List.Set(bank, program, voice);
  MarkModified();
  return true;
}

bool CVoiceLibrary::SetVoiceByProgram(int msb, int lsb, int program, const CVoiceItem& item) {
  m_bank.SetVoiceByProgram(msb, lsb, program, item);
  MarkModified();
  return true;
}

bool CVoiceLibrary::SetVoice(int msb, int lsb, int program, int note, const CVoiceItem& item) {
  m_bank.SetVoice(msb, lsb, program, note, item);
  MarkModified();
  return true;
}

bool CVoiceLibrary::SaveVoiceBank(CMemStream& stream) {
  // Each user wave slot is handed to the bank before saving, empty slots as null, so the saved
  // chunks follow m_userWaves.
  for (int i = 0; i < kUserWaveCount; ++i) m_bank.SetWaveSlot(i, m_userWaves[i].get());
  return m_bank.SaveChunks(stream, false);
}

CNamedBlock* CVoiceLibrary::GetWaveBlock(int i) const {
  return (i >= 0 && i < kUserWaveCount) ? m_userWaves[i].get() : nullptr;
}

bool CVoiceLibrary::SetWaveBlock(int i, const CNamedBlock& block) {
  if (i < 0 || i >= kUserWaveCount) return false;
  if (!m_userWaves[i]) m_userWaves[i] = std::make_unique<CNamedBlock>();
  // Assignment is skipped when the block passed in is the one already stored.
  if (m_userWaves[i].get() != &block) *m_userWaves[i] = block;
  return true;
}

bool CVoiceLibrary::DeleteWaveBlock(int i) {
  // An out-of-range index is ignored and the call still succeeds.
  if (i >= 0 && i < kUserWaveCount) m_userWaves[i].reset();
  return true;
}

bool CVoiceLibrary::ShareIdenticalWaves(const CVoiceItem& item) {
  const int mode = platform::settings().GetChipMode();
  // Waves are shared only in chip modes 3 and 5.
  if (mode == 3 || mode == 5) m_bank.ShareIdenticalWaves(item);
  return true;
}

// The previous value is returned.
int CVoiceLibrary::SetModified(int value) {
  const int old = m_modified;
  m_modified = value;
  return old;
}

int IsValueOne(int v) { return v == 1 ? 1 : 0; }

int ReturnTrue3(int, int, int) { return 1; }

// What the file chunk hands its readers: decoded track sequences and the score tracks' setup.
#include "velk/VelkFileChunk.h"

#include <new>

#include "velk/AudioSequenceReader.h"
#include "velk/Format12Sequence.h"
#include "velk/ScoreSequenceReader.h"

namespace {

constexpr uint8_t kLastCompactTrack = 4;
constexpr uint8_t kFirstFormat12Track = 5;
constexpr uint8_t kLastFormat12Track = 6;
constexpr uint8_t kFirstVoiceSetupTrack = 5;

}  // namespace

// Stores pointers into the setup chunk, not copies, so they stay valid only while the owning score
// track stays in m_scoreTracks. All 16 slots are overwritten, including those past the count.
// ReadScoreTrack calls this only for compact score track 1.
void CVelkFileChunk::KeepSetupVoiceRecords(const CSetupDataChunkBase& setup) {
  for (int i = 0; i < kSetupVoiceSlots; ++i) m_setupVoices[i] = setup.GetVoiceRecord(i);
  m_setupVoiceCount = setup.GetVoiceRecordCount();
}

// timeBase is set before the sequence check, so after the loop it holds header byte 2 of the last
// listed track, even one without a sequence chunk or numbered above 6. Tracks numbered 7 or more
// are passed over without decoding.
void CVelkFileChunk::ReadScoreTracks(uint8_t& exclusiveValue, uint8_t& timeBase,
                                     CSeqEventList& list, int& priority, uint32_t* report) {
  CScoreTrackChunk* track = nullptr;
  for (CScoreTrackIter it(m_scoreTracks); it.Next(track);) {
    timeBase = track->GetHeaderByte2();
    std::unique_ptr<CTrackBuild> seek;
    // The exported seek-and-phrase build is only lent to the decoders; the unique_ptr frees it at
    // the end of each pass, also when the track has no sequence chunk.
    if (track->GetSeekPhraseChunk()) seek = track->GetSeekPhraseChunk()->ExportSeekPhrase();
    CScoreSequenceChunk* sequence = track->GetSequenceChunk();
    if (!sequence) continue;
    uint8_t n = track->GetTrackNumber();
    // Track 0 is decoded too: it is the one track a generation-1 file of chip mode 1 has.
    if (n <= kLastCompactTrack) {
      CScoreSequenceReader reader(sequence->GetBody(), sequence->GetBodySize());
      // Voice records come from track 1's setup as kept at read time. On a file chunk made with
      // the default constructor they are all null, with a count of 0.
      for (int i = 0; i < kSetupVoiceSlots; ++i) reader.SetVoiceRecord(i, m_setupVoices[i]);
      reader.SetVoiceRecordCount(m_setupVoiceCount);
      // exclusiveValue and priority are passed by reference to every compact track in turn, so
      // each track starts from what the previous one left.
      reader.Decode(exclusiveValue, list, seek.get(), priority, n, report);
    } else if (n >= kFirstFormat12Track && n <= kLastFormat12Track) {
      CFormat12Sequence reader(sequence->GetBody(), sequence->GetBodySize());
      reader.DecodeFormat12Sequence(list, seek.get(), report);
    }
  }
}

// Only audio track 0 is decoded; tracks with other numbers, such as ones added through
// AddAudioTrack, are skipped. A track's wave chunks are appended even when it has no sequence
// chunk.
void CVelkFileChunk::ReadAudioTracks(CSeqEventList& list, CChunkInfoList& waves) {
  CAudioTrackChunk* track = nullptr;
  for (CAudioTrackIter it(m_audioTracks); it.Next(track);) {
    if (track->GetTrackNumber() != 0) continue;
    std::unique_ptr<CTrackBuild2> seek;
    if (track->GetSeekPhraseChunk()) seek = track->GetSeekPhraseChunk()->ExportSeekPhrase();
    if (CAudioSequenceChunk* sequence = track->GetSequenceChunk()) {
      CAudioSequenceReader reader(sequence->GetBody(), sequence->GetBodySize());
      reader.Decode(list, seek.get());
    }
    track->GetWaveChunks(waves);
  }
}

// Takes the first setup chunk in list order, not by track number, so a track added earlier wins
// over a lower-numbered one.
const CSetupDataChunkBase* CVelkFileChunk::FirstSetupChunk() const {
  CScoreTrackChunk* track = nullptr;
  for (CScoreTrackIter it(m_scoreTracks); it.Next(track);) {
    if (track->GetSetupChunk()) return track->GetSetupChunk();
  }
  return nullptr;
}

const uint8_t* CVelkFileChunk::GetSetupEntries(uint8_t* count) const {
  const CSetupDataChunkBase* setup = FirstSetupChunk();
  if (count) *count = setup ? setup->GetEntryCount() : 0;
  return setup ? setup->GetEntries() : nullptr;
}

uint8_t CVelkFileChunk::GetSetupTempoByte() const {
  const CSetupDataChunkBase* setup = FirstSetupChunk();
  return setup ? setup->GetTempoByte() : 0;
}

// Takes the first track numbered 1 or 5 in list order. A track of either number without a setup
// chunk does not stop the search.
uint8_t CVelkFileChunk::GetSetupVoiceCount() const {
  CScoreTrackChunk* track = nullptr;
  for (CScoreTrackIter it(m_scoreTracks); it.Next(track);) {
    uint8_t n = track->GetTrackNumber();
    if ((n == 1 || n == kFirstVoiceSetupTrack) && track->GetSetupChunk()) {
      return track->GetSetupChunk()->GetVoiceRecordCount();
    }
  }
  return 0;
}

bool CVelkFileChunk::GetTrackSetup(SongOutputRecord& record,
                                   std::vector<std::unique_ptr<CVoice2>>& voices) const {
  CScoreTrackChunk* track = nullptr;
  for (CScoreTrackIter it(m_scoreTracks); it.Next(track);) {
    uint8_t n = track->GetTrackNumber();
    if (n > kLastCompactTrack) continue;
    // Track 0 takes the place of track 1.
    int at = SongOutputRecord::kStatusOffset + 4 * (n == 0 ? 0 : n - 1);
    for (int i = 0; i < 4; ++i) record.bytes[at + i] = track->GetChannelStatus(i);
    const CSetupDataChunkBase* setup = track->GetSetupChunk();
    if (n != 1 || !setup) continue;
    // The record gets copies rather than the chunk's own buffers, which go with this file chunk.
    for (int i = 0; i < SongOutputRecord::kWordCount; ++i) {
      const uint8_t* raw = setup->GetVoiceRecord(i);
      // Each word is zeroed first, so a slot with no voice record ends as 0 rather than keeping an
      // old value.
      record.words[i] = 0;
      if (!raw) continue;
      try {
        // The copy is owned by `voices` before its address goes into the word. Allocation failure
        // is rethrown as the reader's out-of-memory code.
        voices.push_back(std::make_unique<CVoice2>());
      } catch (const std::bad_alloc&) {
        throw kErrOutOfMemory;
      }
      voices.back()->SetParams(raw);
      // The word holds the CVoice2 address as an integer and is valid only while `voices` keeps
      // that element.
      record.words[i] = reinterpret_cast<std::uintptr_t>(voices.back().get());
    }
  }
  return true;
}

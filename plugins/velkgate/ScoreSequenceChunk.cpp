// "Mtsq": the score sequence of a track, plain or Huffman-coded, and the encoder that builds it.
#include "plugins/velkgate/ScoreSequenceChunk.h"

#include <cstring>
#include <vector>

#include "plugins/velkgate/ByteHelpers.h"
#include "plugins/velkgate/HuffmanCoder.h"
#include "plugins/velkgate/ScoreEncoder.h"

namespace velkgate {

CScoreSequenceChunk::CScoreSequenceChunk(const CEventList& scoreList, CSeekRecord& seek,
                                         bool compress, bool classOne)
    : CChunk(kId) {
  // Each constructor fills the program table with kNoProgram (0xFF), byte by byte. Only SetProgram
  // changes it later, so a freshly encoded chunk reports no program for any channel.
  std::memset(m_programs, kNoProgram, sizeof m_programs);
  CScoreEncoder encoder(seek, classOne);
  // A throw from Encode (-108 or 999) leaves the chunk unbuilt, so TakeStream only ever sees a
  // finished stream.
  encoder.Encode(scoreList);
  TakeStream(encoder, compress);
}

CScoreSequenceChunk::CScoreSequenceChunk(CEventList&& scoreList, CSeekRecord& seek, bool compress,
                                         bool classOne)
    : CChunk(kId) {
  std::memset(m_programs, kNoProgram, sizeof m_programs);
  CScoreEncoder encoder(seek, classOne);
  encoder.EncodeConsuming(scoreList);
  TakeStream(encoder, compress);
}

void CScoreSequenceChunk::TakeStream(const CScoreEncoder& encoder, bool compress) {
  const std::vector<uint8_t>& stream = encoder.GetStream();
  // This is the latest end tick over every event in the list, including events the encoder did not
  // write.
  m_length = encoder.GetLatestEnd();
  // With no master byte from the encoder, the default of 100 set on the member stays.
  if (encoder.HasMasterByte()) m_masterByte = encoder.GetMasterByte();
  if (!compress) {
    // The plain path copies the bytes because the stream belongs to the encoder, which is
    // destroyed when the constructor returns.
    SetBodyCopy(stream.data(), static_cast<uint32_t>(stream.size()));
    return;
  }
  // Short streams code larger than twice their size, so the coder writes into a growing buffer.
  CMemStream coded;
  CHuffmanCoder coder;
  coder.Encode(stream.data(), static_cast<uint32_t>(stream.size()), coded);
  // The size is read before Detach hands the coded buffer over to the body.
  uint32_t n = static_cast<uint32_t>(coded.GetSize());
  SetBody(coded.Detach(), n);
}

// The body stays exactly as stored, coded or plain; nothing is expanded here.
CScoreSequenceChunk::CScoreSequenceChunk(CMemStream& stream) : CChunk(stream) {
  std::memset(m_programs, kNoProgram, sizeof m_programs);
}

CScoreSequenceChunk::CScoreSequenceChunk(const uint8_t* stream, uint32_t n) : CChunk(kId) {
  std::memset(m_programs, kNoProgram, sizeof m_programs);
  SetBodyCopy(stream, n);
}

void CScoreSequenceChunk::SetChannelStatus(const uint8_t (&status)[kChannelCount], uint8_t count) {
  // All 16 statuses are copied, and count is stored as given, without a check against the channel
  // count.
  std::memcpy(m_status, status, sizeof m_status);
  m_channelCount = count;
}

}  // namespace velkgate

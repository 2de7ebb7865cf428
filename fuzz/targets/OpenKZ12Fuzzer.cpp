// Opening a song in chip mode 1 or 2, through the document's own loader: a VELK file (".mmf"),
// a native file (".K3N"), a KZ-1 file (".kz1") or a Standard MIDI File (".mid"). Every one of
// them ends in the chip-mode 1/2 event clean-up. An opened song is saved again with the chip
// mode's own VELK writer and that image opened once more. The first byte picks the chip mode,
// the file kind, the output profile and the QX cue switch; the rest is the file, written to a
// file of this process first, since the readers work on files.
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/ProcessFile.h"
#include "platform/host/testing/FakeHost.h"
#include "song/MemStream.h"
#include "song/SongSetup.h"
#include "song/document/KZ1Doc.h"
#include "song/document/VelkWriterKZ12.h"

namespace {

// One file of each kind, as the loader picks its reader by the ending.
const fuzz::ProcessFile& InputFile(int kind) {
  static const fuzz::ProcessFile files[4] = {fuzz::ProcessFile("_kz12.mmf"), fuzz::ProcessFile("_kz12.K3N"),
                                             fuzz::ProcessFile("_kz12.kz1"), fuzz::ProcessFile("_kz12.mid")};
  return files[kind];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || fuzz::TooLong(size)) return 0;
  platform::FakeHost host;
  const int chip = 1 + (data[0] & 1);
  host.settings.chipMode = chip;
  host.settings.outputProfile = 1 + ((data[0] >> 3) & 7);
  host.ui.qxCue = (data[0] & 0x40) != 0;
  host.settings.batchMode = true;
  const fuzz::ProcessFile& input = InputFile((data[0] >> 1) & 3);
  if (!input.Write(data + 1, size - 1)) return 0;
  try {
    CKZ1Doc doc;
    if (doc.OpenWithChannelMask(input.Path(), (data[0] & 0x80) ? 0x0005 : 0xFFFF, 24) != 1) return 0;
    SongOutputRecord setup;
    doc.BuildOutputSetup(setup, 1);
    CMemStream image;
    const int written = chip == 1 ? WriteVelkKZ1(doc, image, setup) : WriteVelkKZ2(doc, image, setup);
    if (!written || image.GetSize() == 0) return 0;
    static const fuzz::ProcessFile again("_kz12_again.mmf");
    if (!again.Write(image.GetData(), static_cast<size_t>(image.GetSize()))) return 0;
    CKZ1Doc reopened;
    reopened.OpenWithChannelMask(again.Path(), 0xFFFF, 24);
  } catch (int) {
    // -108 without memory
  }
  return 0;
}

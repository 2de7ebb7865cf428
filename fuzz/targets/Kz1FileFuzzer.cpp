// The KZ-1 song file reader: the file read into a chip-mode 1 document (the first byte gives
// the length divisor), then the song written as VELK and converted back to KZ-1 data by both
// engines. The rest of the input is the file, written to a file of this process first, since
// the reader works on files.
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/ProcessFile.h"
#include "platform/host/testing/FakeHost.h"
#include "song/SongSetup.h"
#include "song/VoiceTable1.h"
#include "song/document/KZ1Doc.h"
#include "velk/ConvertJob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || fuzz::TooLong(size)) return 0;
  static const fuzz::ProcessFile input(".kz1");
  platform::FakeHost host;
  host.settings.chipMode = 1;
  host.settings.batchMode = true;
  if (!input.Write(data + 1, size - 1)) return 0;
  try {
    CKZ1Doc doc;
    doc.SetRefreshSuppress(0);
    doc.SetExportOption2(data[0] & 7);
    if (doc.ReadKZ1File(input.Path()) != 1) return 0;
    SongOutputRecord setup;
    doc.BuildOutputSetup(setup, 1);
    CMemStream velk;
    if (!doc.ConvertToVelk_KZ1(velk, 0, std::string(), setup, 0, 0, 0)) return 0;
    CVoiceTable1 table;
    for (int i = 0; i < CVoiceTable1::kEntryCount; ++i) table.GetEntry(i)[32] = 0xF0;
    for (bool qxCue : {true, false}) {
      CMemStream out;
      CConvertJob job(velk, table, table, out, qxCue);
      job.Check("PA");
      job.Run();
    }
  } catch (int) {
    // -108 without memory
  }
  return 0;
}

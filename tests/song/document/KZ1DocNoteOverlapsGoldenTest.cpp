// The chip-mode 1 and 2 note-overlap clean-up against stored outputs: generated songs of many
// shapes, and the fuzz seeds and regressions opened, saved and opened again as the open_kz12
// fuzz target does. scripts/update-goldens rewrites the stored files when a change is meant.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "KZ12TestSupport.h"
#include "TestPaths.h"
#include "song/SongSetup.h"
#include "tests/GoldenFiles.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(TRILLOT_SOURCE_DIR) / "tests/golden/kz12";

/// One line an event: tick, end tick, extra value and the data bytes.
std::string Dump(const CKZ1Doc::EventList& list) {
  std::string out;
  char field[32];
  for (const auto& m : list) {
    std::snprintf(field, sizeof field, "%u %u %u :", m->GetTick(), m->GetEndTick(), m->GetExtra());
    out += field;
    for (uint32_t i = 0; i < m->GetLength(); ++i) {
      std::snprintf(field, sizeof field, " %02X", m->GetByte(i));
      out += field;
    }
    out += '\n';
  }
  return out;
}

uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (const char c : text) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
  return h;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

/// A song of `events` events on the first `channels` channels, from the raw output of a seeded
/// generator (its distributions differ between libraries, its raw numbers do not): few keys,
/// so that notes of one key meet; ticks that often repeat; held notes, notes that end before
/// they start or before tick 20; controllers and program changes between them; and, in some
/// songs, events out of tick order.
void RandomSong(CKZ1Doc::EventList& list, uint32_t seed, int events, int channels) {
  std::mt19937 engine(seed);
  auto r = [&engine] { return static_cast<uint32_t>(engine()); };
  uint32_t tick = 0;
  const bool disordered = seed % 7 == 0;
  for (int i = 0; i < events; ++i) {
    const uint32_t step = r() % 4 == 0 ? 0 : r() % 60;
    tick += step;
    uint32_t at = tick;
    if (disordered && r() % 10 == 0) at = tick - std::min(tick, r() % 200);
    const auto channel = static_cast<uint8_t>(r() % static_cast<uint32_t>(channels));
    const uint32_t kind = r() % 20;
    if (kind == 0) {
      doctest::AddEvent(list, at, at, {static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(r() % 128)});
      continue;
    }
    if (kind == 1) {
      doctest::AddEvent(list, at, at, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(r() % 8)});
      continue;
    }
    uint32_t end = 0;
    switch (r() % 10) {
      case 0: end = at + r() % 5000; break;                  // held over many
      case 1: end = at - std::min(at, r() % 60); break;      // ends before it starts
      case 2: end = r() % 20; break;                         // ends before tick 20
      default: end = at + r() % 200; break;
    }
    const uint32_t extra = r() % 50 == 0 ? r() % 10 : 0;
    doctest::AddEvent(list, at, end,
                      {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(60 + r() % 8), 100}, extra);
  }
}

/// One held note over `count` short ones, each short one `gap` ticks after the one before.
void HeldOverShort(CKZ1Doc::EventList& list, int count, uint32_t gap, uint32_t length) {
  doctest::AddEvent(list, 0, gap * static_cast<uint32_t>(count + 2), {0x90, 40, 100});
  for (int i = 1; i <= count; ++i) {
    const uint32_t tick = gap * static_cast<uint32_t>(i);
    doctest::AddEvent(list, tick, tick + length, {0x90, static_cast<uint8_t>(50 + i % 30), 100});
  }
}

class FixNoteOverlapsGolden : public kz12test::KZ12FileTest {
 protected:
  /// The song after the clean-up, in chip mode 1.
  std::string Cleaned(const std::function<void(CKZ1Doc::EventList&)>& fill) {
    CKZ1Doc& d = Make(1);
    fill(*d.GetMidiList());
    d.FixNoteOverlaps();
    return Dump(*d.GetMidiList());
  }

  /// Opens the file as the open_kz12 fuzz target does with its selector byte, saves the song
  /// with the chip mode's own VELK writer and opens that image again: both event lists.
  std::string OpenedTwice(uint8_t selector, const std::vector<uint8_t>& file) {
    static const char* const kEndings[4] = {".mmf", ".K3N", ".kz1", ".mid"};
    const int chip = 1 + (selector & 1);
    host.settings.chipMode = chip;
    host.settings.outputProfile = 1 + ((selector >> 3) & 7);
    host.ui.qxCue = (selector & 0x40) != 0;
    host.settings.batchMode = true;
    const std::string name = std::string("input") + kEndings[(selector >> 1) & 3];
    kz12test::WriteFile(PathOf(name), file);
    std::string out = "open:\n";
    try {
      CKZ1Doc d;
      if (d.OpenWithChannelMask(PathOf(name), (selector & 0x80) ? 0x0005 : 0xFFFF, 24) != 1) return out + "failed\n";
      out += Dump(*d.GetMidiList());
      SongOutputRecord setup;
      d.BuildOutputSetup(setup, 1);
      CMemStream image;
      const int written = chip == 1 ? WriteVelkKZ1(d, image, setup) : WriteVelkKZ2(d, image, setup);
      if (!written || image.GetSize() == 0) return out + "not saved\n";
      kz12test::WriteFile(PathOf("again.mmf"), std::vector<uint8_t>(image.GetData(), image.GetData() + image.GetSize()));
      CKZ1Doc again;
      out += "again:\n";
      if (again.OpenWithChannelMask(PathOf("again.mmf"), 0xFFFF, 24) != 1) return out + "failed\n";
      return out + Dump(*again.GetMidiList());
    } catch (int code) {
      return out + "thrown " + std::to_string(code) + "\n";
    }
  }

  /// The inputs of a fuzz folder whose files begin with the selector byte.
  static std::vector<fs::path> Inputs(const std::string& folder) {
    std::vector<fs::path> out;
    const fs::path dir = fs::path(TRILLOT_SOURCE_DIR) / "fuzz" / folder;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(FixNoteOverlapsGolden, GeneratedSongsCleanUpAsStored) {
  std::ostringstream digests;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    const int events = seed % 50 == 0 ? 3000 : 1 + static_cast<int>(seed * 7919 % 300);
    const int channels = 1 + static_cast<int>(seed % 3);
    const std::string cleaned = Cleaned([&](auto& list) { RandomSong(list, seed, events, channels); });
    digests << "song " << seed << ": " << std::count(cleaned.begin(), cleaned.end(), '\n') << " events, "
            << std::hex << Fnv1a(cleaned) << std::dec << "\n";
  }
  for (const auto& [count, gap, length] : {std::tuple{1000, 30u, 20u}, std::tuple{1000, 30u, 100u},
                                           std::tuple{500, 0u, 50u}, std::tuple{800, 25u, 25u}}) {
    const std::string cleaned = Cleaned([&](auto& list) { HeldOverShort(list, count, gap, length); });
    digests << "held over " << count << ", " << gap << " apart, " << length << " long: "
            << std::count(cleaned.begin(), cleaned.end(), '\n') << " events, " << std::hex << Fnv1a(cleaned)
            << std::dec << "\n";
  }
  goldentest::ExpectGolden(kGoldenDir, "generated-songs.txt", Bytes(digests.str()));
}

TEST_F(FixNoteOverlapsGolden, HeldNoteOverShortOnesCleansUpAsStored) {
  const std::string cleaned = Cleaned([](auto& list) { HeldOverShort(list, 40, 30, 100); });
  goldentest::ExpectGolden(kGoldenDir, "held-over-40.txt", Bytes(cleaned));
}

TEST_F(FixNoteOverlapsGolden, FuzzInputsOpenAsStored) {
  // The open_kz12 inputs carry their selector byte; the other targets' files are opened in
  // both chip modes, each with its own ending.
  struct Folder {
    std::string path;
    std::vector<uint8_t> selectors;  // empty: the input's own first byte
  };
  const std::vector<Folder> folders = {
      {"corpus/open_kz12", {}},
      {"regressions/open_kz12", {}},
      {"corpus/kz1_file", {0x04}},
      {"corpus/velk_file", {0x00, 0x01}},
      {"corpus/smf", {0x06, 0x07}},
  };
  for (const Folder& folder : folders) {
    for (const fs::path& input : Inputs(folder.path)) {
      std::vector<uint8_t> file = kz12test::ReadFile(input);
      if (file.empty()) continue;
      std::vector<uint8_t> selectors = folder.selectors;
      // The kz1_file inputs begin with the length divisor, not with the file.
      if (selectors.empty() || folder.path == "corpus/kz1_file") {
        if (selectors.empty()) selectors.push_back(file.front());
        file.erase(file.begin());
      }
      for (const uint8_t selector : selectors) {
        const std::string name = folder.path.substr(folder.path.find('/') + 1) + "-" +
                                 input.filename().string() + "-" + std::to_string(selector) + ".txt";
        SCOPED_TRACE(name);
        goldentest::ExpectGolden(kGoldenDir, name, Bytes(OpenedTwice(selector, file)));
      }
    }
  }
}

TEST_F(FixNoteOverlapsGolden, ChangedFuzzSeedsOpenAsStored) {
  // Seeds with a few bytes changed, as a fuzzer starts from them: the lists that readers make
  // of damaged files.
  std::ostringstream digests;
  for (const fs::path& input : Inputs("corpus/open_kz12")) {
    const std::vector<uint8_t> seed = kz12test::ReadFile(input);
    if (seed.size() < 2) continue;
    for (uint32_t n = 0; n < 25; ++n) {
      std::mt19937 engine(n);
      auto r = [&engine] { return static_cast<uint32_t>(engine()); };
      std::vector<uint8_t> file(seed.begin() + 1, seed.end());
      for (uint32_t k = 1 + r() % 4; k > 0; --k) file[r() % file.size()] = static_cast<uint8_t>(r());
      const std::string opened = OpenedTwice(seed.front(), file);
      digests << input.filename().string() << " " << n << ": " << std::count(opened.begin(), opened.end(), '\n')
              << " lines, " << std::hex << Fnv1a(opened) << std::dec << "\n";
    }
  }
  goldentest::ExpectGolden(kGoldenDir, "changed-seeds.txt", Bytes(digests.str()));
}

}  // namespace

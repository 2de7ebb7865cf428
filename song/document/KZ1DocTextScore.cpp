// The text-score notation of one channel's notes: the parser that turns a text into note
// events and the generator that renders the notes as text.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/HostServices.h"
#include "platform/strings/StringTable.h"
#include "platform/text/CodePage.h"
#include "platform/text/Format.h"
#include "song/GrowPtrArray.h"
#include "song/document/KZ1Doc.h"

namespace {

// Ticks per quarter note that the generator always writes in, and the parser's last fallback when
// neither the caller nor the document gives one.
constexpr int kGeneratorQuarter = 24;
// Velocity given to every note the parser creates.
constexpr uint8_t kVelocity = 64;

// r(a, b): the quotient rounded half up, in tenths.
int Rounded(int a, int b) { return (a * 10 / b + 5) / 10; }

struct LengthName {
  const char* name;
  int ticks;
};

// The lengths of the notation, largest first, for a quarter note of q ticks.
std::vector<LengthName> LengthTable(int q) {
  // With q = 24 the table below comes to 96, 72, 48, 36, 24, 18, 16, 12, 8, 6, 4, 3, 2, 1, 1; for
  // example "192" is Rounded(24, 48) = (5 + 5) / 10 = 1.
  const int h = Rounded(q, 2);
  return {{"1", 4 * q},          {"2.", 3 * q},         {"2", 2 * q},          {"4.", q + h},
          {"4", q},              {"8.", h + Rounded(h, 2)}, {"6", 2 * Rounded(q, 3)}, {"8", h},
          {"12", Rounded(q, 3)}, {"16", Rounded(q, 4)}, {"24", Rounded(q, 6)}, {"32", Rounded(q, 8)},
          {"48", Rounded(q, 12)}, {"96", Rounded(q, 24)}, {"192", Rounded(q, 48)}};
}

class TextScoreError {};

// Reads one token's notes; throws TextScoreError at the first illegal character.
class TokenReader {
 public:
  // The octave is held by reference, so octave marks in one token carry over to the tokens the
  // caller reads after it.
  TokenReader(const std::string& token, int quarter, int& octave)
      : m_token(token), m_quarter(quarter), m_octave(octave) {}

  bool AtEnd() const { return m_pos >= m_token.size(); }

  /// One note or rest of the token: note -1 for a rest; tied when a "^" followed it.
  void Next(int& note, int& length, bool& tied) {
    const bool rest = ReadLetter(note);
    if (!rest) ReadModifiers(note);
    length = ReadLength();
    tied = false;
    if (AtEnd()) return;
    // After a rest the token must end here; after a note only a tie mark may follow the length.
    if (rest || m_token[m_pos] != '^') throw TextScoreError();
    tied = true;
    // The caller keeps reading the same token after a tie, so "C4^D8" yields two notes, the first
    // one tied.
    ++m_pos;
  }

 private:
  char Peek(size_t ahead = 0) const {
    return m_pos + ahead < m_token.size() ? m_token[m_pos + ahead] : '\0';
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // The pitch letter, or a leading digit standing for C; true for a rest.
  bool ReadLetter(int& note) {
    static const char kLetters[] = "CDEFGAB";
    static const int kNotes[] = {60, 62, 64, 65, 67, 69, 71};
    const char c = Peek();
    if (c == 'R') {
      ++m_pos;
      note = -1;
      return true;
    }
    // The digit is not consumed, so ReadModifiers stops at once and a bare "8" is an eighth-note C
    // in the current octave.
    if (IsDigit(c)) {
      note = 60;
      return false;
    }
    for (int i = 0; i < 7; ++i) {
      if (c == kLetters[i]) {
        ++m_pos;
        note = kNotes[i];
        return false;
      }
    }
    throw TextScoreError();
  }

  void ReadModifiers(int& note) {
    bool accidental = false;
    // Modifiers run until the length digits or a tie mark, so a note with no length stops at '^'
    // or at the end of the token.
    while (!AtEnd() && !IsDigit(Peek()) && Peek() != '^') {
      const char c = m_token[m_pos++];
      if (c == '#' || c == '+' || c == '-') {
        if (accidental) throw TextScoreError();
        accidental = true;
        note += c == '-' ? -1 : 1;
        if (note < 0 || note > 127) throw TextScoreError();
      } else if (c == '<' || c == '>') {
        // The octave shift is checked against the note with its accidental already applied; the
        // shift itself is added only once the modifiers end.
        m_octave += c == '<' ? -12 : 12;
        if (note + m_octave < 0 || note + m_octave > 127) throw TextScoreError();
      } else {
        throw TextScoreError();
      }
    }
    // Because the octave is added last, "C#>" and "C>#" give the same note.
    note += m_octave;
    if (note < 0 || note > 127) throw TextScoreError();
  }

  // Consumes the digits (and dot) of one length name; the ticks, at least 1.
  int ReadLength() {
    // Each name comes before any shorter name it begins with ("192" before "1", "2." before "2",
    // "8." before "8"), so the longest match wins.
    static const char* kNames[] = {"192", "2.", "4.", "8.", "12", "16", "24", "32", "48", "96",
                                   "1",   "2",  "4",  "8",  "6"};
    // A note with no length is a quarter note.
    if (AtEnd() || Peek() == '^') return m_quarter;
    for (const char* name : kNames) {
      const std::string n(name);
      if (m_token.compare(m_pos, n.size(), n) != 0) continue;
      // "1" may not be the start of "12", "16" or "192" that failed to match in full.
      if (n == "1" && Peek(1) == '9') throw TextScoreError();
      m_pos += n.size();
      for (const LengthName& entry : LengthTable(m_quarter)) {
        // The floor of 1 covers small quarters: with q = 12, "192" is Rounded(12, 48) = (2 + 5) /
        // 10 = 0 ticks and becomes 1.
        if (n == entry.name) return std::max(entry.ticks, 1);
      }
    }
    throw TextScoreError();
  }

  const std::string& m_token;
  const int m_quarter;
  int& m_octave;
  size_t m_pos = 0;
};

// A CR LF pair becomes one space and '&' becomes '^', so both tie marks are read the same way; a
// lone CR is kept as it is.
std::string Prepared(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else {
      out += text[i] == '&' ? '^' : text[i];
    }
  }
  return out;
}

// Any lead byte of the ANSI code page rejects the whole text before any event is added.
bool HasMultiByteCharacters(const std::string& text) {
  auto codePage = platform::CodePage::Ansi();
  for (unsigned char c : text) {
    if (codePage->IsLeadByte(c)) return true;
  }
  return false;
}

// Runs of spaces, tabs and newlines produce no empty tokens, so every token holds at least one
// character.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// Deletes only the messages added at index `from` and later.
void DeleteAdded(CGrowPtrArray& events, uint32_t from) {
  for (uint32_t i = from; i < events.GetCount(); ++i) delete static_cast<CMidiMsg*>(events.GetAt(i));
  events.RemoveAll();
}

// Cuts ticks into lengths of the table, largest first; below a quarter note the first length
// that fits without leaving exactly one tick. A tick that no length can take is dropped and
// counted in the result.
int SplitLengths(int ticks, const std::vector<LengthName>& table, int quarter,
                 std::vector<const char*>& names) {
  // The entries at indices 0..4 are "1" down to "4": lengths of a quarter or more are cut only
  // into these, shorter ones only into the entries after them.
  constexpr size_t kQuarterIndex = 4;  // "1" .. "4"
  int dropped = 0;
  while (ticks > 0) {
    const LengthName* pick = nullptr;
    for (size_t i = 0; i < table.size() && !pick; ++i) {
      const LengthName& e = table[i];
      if (e.ticks > ticks || e.ticks < 1) continue;
      // Example with q = 24 and 19 ticks: "8." (18) would leave exactly 1 tick and is skipped, "6"
      // (16) is taken, and the remaining 3 ticks become "32".
      if (ticks >= quarter ? i <= kQuarterIndex : (i > kQuarterIndex && ticks - e.ticks != 1)) {
        pick = &e;
      }
    }
    if (!pick) {
      ++dropped;
      --ticks;
      continue;
    }
    names.push_back(pick->name);
    ticks -= pick->ticks;
  }
  return dropped;
}

// The name of a note folded into 60..71, and its octave relative to 60.
void NoteName(int note, std::string& name, int& octave) {
  static const char* kNames[] = {"C", "C+", "D", "D+", "E", "F", "F+", "G", "G+", "A", "A+", "B"};
  // Note 59 gives octave -((71 - 59) / 12) = -1 and index 59 - 60 + 12 = 11, "B"; note 72 gives
  // octave 1 and "C".
  octave = note >= 60 ? (note - 60) / 12 : -((71 - note) / 12);
  name = kNames[note - 60 - 12 * octave];
}

}  // namespace

int CKZ1Doc::ParseTextScore(int channel, std::string text, CGrowPtrArray& events,
                            std::string& error, int quarter) {
  // The quarter comes from the argument, then the document's time base, then the generator's 24.
  const int q = quarter != 0 ? quarter : (m_timeBase != 0 ? m_timeBase : kGeneratorQuarter);
  text = Prepared(std::move(text));
  if (HasMultiByteCharacters(text)) {
    error = platform::TextOr("textscore.multiByte", "It not support multi-byte description");
    return 0;
  }
  // Events from this index onward belong to this parse and are removed if it fails.
  const uint32_t first = events.GetCount();
  const uint8_t status = static_cast<uint8_t>(0x90 | (channel & 0x0F));
  const std::vector<std::string> tokens = Tokens(text);
  uint32_t tick = 0;
  int octave = 0;
  // Declared outside the try so the error can report the 1-based number of the token being read.
  size_t number = 0;
  try {
    for (number = 0; number < tokens.size(); ++number) {
      TokenReader reader(tokens[number], q, octave);
      // A do-while is enough because every token is non-empty, so it holds at least one note or
      // rest.
      do {
        int note = 0;
        int length = 0;
        bool tied = false;
        reader.Next(note, length, tied);
        if (note >= 0) {
          const uint8_t bytes[] = {status, static_cast<uint8_t>(note), kVelocity};
          // A tied note ends one tick past its length; MakeTextScore reads end == next start + 1
          // back as a tie.
          const uint32_t end = tick + static_cast<uint32_t>(length) + (tied ? 1 : 0);
          auto event = std::make_unique<CMidiMsg>(tick, end, 3, bytes, 0);
          // The array takes the pointer before release, so if Add throws, the unique_ptr still
          // deletes the message.
          events.Add(event.get());
          event.release();
        }
        // Rests add no event but still move the time forward.
        tick += static_cast<uint32_t>(length);
      } while (!reader.AtEnd());
    }
  } catch (const TextScoreError&) {
    DeleteAdded(events, first);
    error = platform::Format(platform::TextOr("textscore.illegal",
                                              "It found illegal description : %d channel, %d th "
                                              "caracter."),
                             channel + 1, static_cast<int>(number + 1));
    return 0;
  } catch (...) {
    DeleteAdded(events, first);
    throw;
  }
  return 1;
}

int CKZ1Doc::MakeTextScore(int channel, std::string& text, std::string& error, int* warnOnce) {
  std::vector<const CMidiMsg*> notes;
  // Only note-on messages with at least two bytes on the given channel are taken, in list order.
  for (const auto& m : m_midlist) {
    if (m->GetLength() >= 2 && (m->GetByte(0) & 0xF0) == 0x90 && (m->GetByte(0) & 0x0F) == channel) {
      notes.push_back(m.get());
    }
  }
  // Shows the message at most once while the caller's flag stays set; a null flag shows nothing.
  const auto warn = [warnOnce] {
    if (warnOnce && *warnOnce) {
      *warnOnce = 0;
      platform::ShowMessage(7055);
    }
  };
  const std::vector<LengthName> table = LengthTable(kGeneratorQuarter);
  int64_t previousEnd = 0;
  int previousOctave = 0;
  int64_t correction = 0;
  std::string out;
  for (size_t i = 0; i < notes.size(); ++i) {
    const CMidiMsg& m = *notes[i];
    const int64_t tick = m.GetTick();
    const int64_t end = m.GetEndTick();
    // The note is tied when it ends exactly one tick after the next note starts, as ParseTextScore
    // writes ties.
    const bool tied = i + 1 < notes.size() && end == int64_t{notes[i + 1]->GetTick()} + 1;
    int64_t rest = tick - previousEnd;
    // A gap of -1 is the extra tick of a tied previous note, not an overlap.
    if (rest == -1) rest = 0;
    if (rest < 0) {
      error = platform::TextOr("textscore.minusDelta",
                               "It can not be converted to text score so that delta time of notes "
                               "is minus.");
      return 0;
    }
    // Ticks that were earlier dropped or added to stretch a note are taken back from the first
    // rest longer than them, so later notes stay in time.
    if (correction > 0 && rest > correction) {
      rest -= correction;
      correction = 0;
    }
    std::vector<const char*> pieces;
    if (const int dropped = SplitLengths(static_cast<int>(std::min<int64_t>(rest, 0x7FFFFFFF)), table, kGeneratorQuarter, pieces)) {
      warn();
      correction += dropped;
    }
    for (const char* piece : pieces) out += std::string("R") + piece + " ";

    std::string name;
    int octave = 0;
    NoteName(m.GetByte(1) & 0x7F, name, octave);
    // The marks are relative to the previous note: going from octave 0 to note 84 (octave 2)
    // writes ">>".
    const std::string marks(static_cast<size_t>(std::abs(octave - previousOctave)),
                            octave > previousOctave ? '>' : '<');
    previousOctave = octave;
    // The extra tie tick is not part of the written length.
    int64_t length = end - tick - (tied ? 1 : 0);
    // A note of zero or negative length is written as 1 tick, and the extra ticks are added to the
    // correction.
    if (length < 1) {
      warn();
      correction += 1 - length;
      length = 1;
    }
    pieces.clear();
    SplitLengths(static_cast<int>(std::min<int64_t>(length, 0x7FFFFFFF)), table, kGeneratorQuarter,
                 pieces);
    for (size_t p = 0; p < pieces.size(); ++p) {
      // Only the first piece carries the octave marks, since the parser's octave persists after
      // them.
      out += name + (p == 0 ? marks : std::string()) + pieces[p];
      // The pieces of one note are joined by '^', and the last piece gets '^' too when the note is
      // tied to the next.
      if (p + 1 < pieces.size() || tied) out += '^';
      out += ' ';
    }
    // The end keeps a tied note's extra tick, which the -1 case above absorbs.
    previousEnd = end;
  }
  // The notation is appended to what the caller's text already holds.
  text += out;
  return 1;
}

/*
 * Translates a content-information record to and from the fields of the information and MFi
 * dialogs, with the choices depending on the output profile and maker id. OpenInformation, TextsOf
 * and OpenMfi read the record into combo indexes, enable flags and texts. CommitInformation,
 * StoreTexts and CommitMfi write the edited values back, and the texts are finished with FitTexts
 * over a field mask. The caller passes in a remembered text code type, which is used where the
 * record's value or the chosen index has no entry. The commit functions return the value to
 * remember next, or -1 when there is none. InformationListsFor supplies the combo entries whose
 * indexes these functions read and write.
 */
#include "app/core/InformationRules.h"
#include "platform/strings/StringTable.h"

#include "platform/text/CodePage.h"
#include "platform/text/Format.h"
#include "velk/ContentsInfo.h"

namespace {

constexpr uint8_t kUtf8 = 0x23;
constexpr uint8_t kUcs2 = 0x20;
constexpr uint8_t kProfile3Code = 0x80;
constexpr uint8_t kPhraseType = 0xF0;
constexpr uint32_t kInformationFitMask = 0x307FF;
constexpr uint32_t kMfiFitMask = 0x30301;
// A byte D below 5 is shown as a channel-condition index. Any larger value, including the 255 that
// CommitInformation writes for none, opens as -1.
constexpr int kChannelConditions = 5;

// These profiles show four code types, and index 3 stands for kUtf8 rather than for the value 3.
bool ShortCodeList(int profile) { return profile == 2 || profile == 4 || profile == 8; }
bool RemembersCode(int profile) { return profile != 3; }

std::vector<std::string> HexEntries() {
  std::vector<std::string> out;
  // Entry v reads "0x%02X" of v, so for profile 5 an index is the byte value itself.
  for (int v = 0; v < 256; ++v) out.push_back(platform::Format("0x%02X", v));
  return out;
}

int RememberedShortIndex(int remembered) {
  if (remembered == kUtf8) return 3;
  // A remembered value outside 0..2 that is not kUtf8 opens on index 0.
  return remembered >= 0 && remembered < 3 ? remembered : 0;
}

int TypeIndexOf(uint8_t type) {
  const int nibble = type >> 4;
  // Types from 0x30 up lose three groups, so 0x50 gives 2, the same as 0x20. A type below 0x10
  // gives 0.
  return type >= 0x30 ? nibble - 3 : nibble;
}

void StoreTypeGroup(CContentsInfo& info, int typeIndex) {
  // The index becomes the high nibble, so 2 gives 0x20, and a negative index gives 0. The
  // generation and type index are written back unchanged.
  const uint8_t group = static_cast<uint8_t>((typeIndex < 0 ? 0 : typeIndex) * 16);
  info.SetContentsType(info.GetGeneration(), group, info.GetTypeIndex());
}

/// The first `limit` bytes, never splitting a double-byte character.
std::string CutText(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  const auto page = platform::CodePage::Ansi();
  // Without a valid ANSI code page the cut is at exactly `limit` bytes.
  return text.substr(0, page->IsValid() ? page->CharBoundary(text, limit) : limit);
}

}  // namespace

InformationLists InformationListsFor(int profile) {
  InformationLists lists;
  switch (profile) {
    case 3:
      lists = {{"0", "1"}, {platform::Text("T2037.melody")}, {"0x80"}};
      break;
    case 4:
      lists = {{"0x00"}, {"0xF0"}, {}};
      break;
    case 5:
      // Profile 5 shows all 256 byte values in each of the three lists.
      lists = {HexEntries(), HexEntries(), HexEntries()};
      break;
    case 8:
      lists = {{"0", "1", "2"}, {platform::Text("T2037.melody")}, {}};
      break;
    default:
      lists = {{"0", "1"}, {platform::Text("T2037.melody")}, {}};
      break;
  }
  // Profiles 3 and 5, and any profile outside 1..8, get no codeTypes set here.
  if (ShortCodeList(profile)) {
    lists.codeTypes = {"Shift-JIS", "Latin-1", "EUC-KR", "UTF-8"};
  } else if (profile == 1 || profile == 6 || profile == 7) {
    lists.codeTypes = {"Shift-JIS", "Latin-1", "ISO-2022-KR", "HZ-GB-2312", "Big5", "KOI8-R", "TCVN-5773:1993", "UTF-8"};
  }
  return lists;
}

int CodeTypeIndex(int profile, int value, int remembered) {
  if (profile == 3) return 0;
  // In the long list the stored value is the index itself.
  if (!ShortCodeList(profile)) return value;
  if (value == kUtf8) return 3;
  if (value >= 0 && value < 3) return value;
  // A value with no entry opens on the remembered entry: value 7 with 1 remembered opens on index
  // 1.
  return RememberedShortIndex(remembered);
}

int CodeTypeValue(int profile, int index, int remembered) {
  if (profile == 3) return kProfile3Code;
  // A negative index, as when nothing is chosen, keeps the remembered value.
  if (!ShortCodeList(profile)) return index < 0 ? remembered : index;
  if (index >= 0 && index < 3) return index;
  // Index 3 maps back to kUtf8, and any other index outside 0..3 keeps the remembered value.
  return index == 3 ? kUtf8 : remembered;
}

InformationOpening OpenInformation(const CContentsInfo& info, int profile, int remembered) {
  InformationOpening open;
  open.classIndex = info.GetContentsClass();
  const uint8_t code = info.GetTextCodeType();
  // Profile 5 lists every byte, so the stored bytes serve as the indexes directly.
  if (profile == 5) {
    open.typeIndex = info.GetContentsType();
    open.codeIndex = code;
  } else {
    open.typeIndex = TypeIndexOf(info.GetContentsType());
    open.codeIndex = CodeTypeIndex(profile, code, remembered);
  }
  open.remember = RemembersCode(profile);
  open.phraseShown = profile == 4;
  open.channelIndex = info.GetByteD() < kChannelConditions ? info.GetByteD() : -1;
  open.classEnabled = profile == 5;
  open.typeEnabled = profile == 5;
  // Profile 3 fixes the text code at kProfile3Code, so its code combo stays disabled and nothing
  // is remembered.
  open.codeEnabled = profile != 3;
  return open;
}

int CommitInformation(CContentsInfo& info, int profile, int classIndex, int typeIndex, int codeIndex,
                      int channelIndex, int remembered) {
  // A negative class index, meaning nothing is chosen, is stored as 0.
  info.SetContentsClass(static_cast<uint8_t>(classIndex < 0 ? 0 : classIndex));
  int remember = -1;
  switch (profile) {
    case 3:
      info.SetCodeType(0x80);
      StoreTypeGroup(info, typeIndex);
      // Profile 3 leaves remember at -1, so the text code set here is not overwritten below and
      // the caller learns that nothing is to be remembered.
      info.SetTextCodeType(kProfile3Code);
      break;
    case 4:
      info.SetCodeType(0);
      // Profile 4 always stores kPhraseType, whatever type was chosen.
      info.SetContentsTypeByte(kPhraseType);
      remember = CodeTypeValue(profile, codeIndex, remembered);
      break;
    case 5:
      info.SetCodeType(0);
      info.SetContentsTypeByte(static_cast<uint8_t>(typeIndex < 0 ? 0 : typeIndex));
      remember = CodeTypeValue(profile, codeIndex, remembered);
      break;
    default:
      info.SetCodeType(0);
      StoreTypeGroup(info, typeIndex);
      remember = CodeTypeValue(profile, codeIndex, remembered);
      break;
  }
  if (remember >= 0) info.SetTextCodeType(static_cast<uint8_t>(remember));
  // A missing channel condition (-1) is stored as 255, which reopens as -1.
  info.SetByteD(static_cast<uint8_t>(channelIndex < 0 ? 255 : channelIndex));
  return remember;
}

InformationTexts TextsOf(const CContentsInfo& info) {
  const CSongTextInfo& song = info.GetSongTextInfo();
  InformationTexts t;
  t.title = song.GetText(1);
  t.composer = song.GetText(2);
  t.lyricist = song.GetText(3);
  t.arranger = song.GetText(4);
  t.artist = song.GetText(5);
  t.vendor = info.GetText(1);
  t.carrier = info.GetText(2);
  t.category = info.GetText(3);
  t.copyright = info.GetText(4);
  t.dateCreated = info.GetText(5);
  t.dateRevised = info.GetText(6);
  t.copyrightManager = info.GetText(7);
  t.management = info.GetText(8);
  t.phrase = info.GetText(9);
  return t;
}

void StoreTexts(CContentsInfo& info, const InformationTexts& t) {
  // The song texts are edited on a copy and then set back as a whole.
  CSongTextInfo song(info.GetSongTextInfo());
  song.SetText(1, t.title);
  song.SetText(2, t.composer);
  song.SetText(3, t.lyricist);
  song.SetText(4, t.arranger);
  song.SetText(5, t.artist);
  info.SetSongTextInfo(song);
  // Entry k-1 pairs with info text k, in the same id order that TextsOf reads them, from vendor 1
  // to phrase 9.
  const std::string* texts[] = {&t.vendor,      &t.carrier,     &t.category,         &t.copyright, &t.dateCreated,
                                &t.dateRevised, &t.copyrightManager, &t.management, &t.phrase};
  for (int k = 1; k <= CContentsInfo::kTextCount; ++k) info.SetText(k, *texts[k - 1]);
  // Fitting runs only after every text is stored, over the fields of kInformationFitMask.
  info.FitTexts(kInformationFitMask);
}

namespace {

enum class Breaks { None, CrLf, Lf };

Breaks BreaksOf(const std::string& text) {
  const size_t lf = text.find('\n');
  if (lf == std::string::npos) return Breaks::None;
  // Only the first '\n' decides the form, so "a\r\nb\nc" counts as CrLf.
  return lf > 0 && text[lf - 1] == '\r' ? Breaks::CrLf : Breaks::Lf;
}

}  // namespace

std::string WithRecordLineBreaks(const std::string& typed, const std::string& fieldBefore,
                                 const InformationTexts& recordBefore) {
  // The edited field's own breaks win. Otherwise the first field of the record, taken in this
  // order, that has any break decides the form.
  Breaks form = BreaksOf(fieldBefore);
  const std::string* fields[] = {&recordBefore.vendor,     &recordBefore.carrier,   &recordBefore.category,
                                 &recordBefore.title,      &recordBefore.artist,    &recordBefore.lyricist,
                                 &recordBefore.composer,   &recordBefore.arranger,  &recordBefore.copyright,
                                 &recordBefore.copyrightManager, &recordBefore.management,
                                 &recordBefore.dateCreated, &recordBefore.dateRevised, &recordBefore.phrase};
  for (const std::string* field : fields) {
    if (form != Breaks::None) break;
    form = BreaksOf(*field);
  }
  std::string out;
  // The reserve leaves room for about one added CR in every eight characters.
  out.reserve(typed.size() + typed.size() / 8);
  for (size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    // A CR LF pair keeps only its LF here, and that LF gets its CR back below unless the form is
    // Lf. So "a\r\nb" becomes "a\nb" in an Lf record and stays "a\r\nb" otherwise, while a lone CR
    // passes unchanged.
    if (c == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') continue;  // a CR LF becomes one break
    if (c == '\n' && form != Breaks::Lf) out += '\r';
    out += c;
  }
  return out;
}

std::string MfiVersionText(int profile, int makerId) {
  // Only profile 1 or 7 with maker 4 shows the ver31 text; every other case shows ver30.
  return platform::Text((profile == 1 || profile == 7) && makerId == 4 ? "T2166.ver31" : "T2166.ver30");
}

bool MfiHasCodeType(int profile, int makerId) { return (profile == 1 || profile == 7) && makerId == 2; }

int MfiCodeIndex(int value, int remembered) {
  if (value == 0) return 0;
  if (value == kUcs2) return 1;
  if (value == kUtf8) return 2;
  if (remembered == kUcs2) return 1;
  // Any other value opens on the remembered one when that is kUcs2 or kUtf8, and on index 0
  // otherwise.
  return remembered == kUtf8 ? 2 : 0;
}

int MfiCodeValue(int index, int remembered) {
  static constexpr int kValues[] = {0, kUcs2, kUtf8};
  // Indexes 0..2 give 0, kUcs2 and kUtf8; any other index keeps the remembered value.
  return index >= 0 && index < 3 ? kValues[index] : remembered;
}

MfiFields OpenMfi(const CContentsInfo& info, int profile, int makerId, int remembered) {
  MfiFields f;
  // The shift binds before &, so this reads bit 2 (0x04) of option byte 1 as 0 or 1.
  f.distribution = info.GetOptionByte1() >> 2 & 1;
  if (MfiHasCodeType(profile, makerId)) {
    f.codeIndex = MfiCodeIndex(info.GetTextCodeType(), remembered);
    // The raw byte is kept as the value to remember, even when it has no entry in the list.
    f.remember = info.GetTextCodeType();
  }
  // The title shown is cut at kMfiTitleLimit bytes, on a character boundary.
  f.title = CutText(info.GetSongTextInfo().GetText(1), kMfiTitleLimit);
  f.dateCreated = info.GetText(5);
  f.copyright = info.GetText(4);
  f.copyrightManager = info.GetText(7);
  f.management = info.GetText(8);
  return f;
}

int CommitMfi(CContentsInfo& info, const MfiFields& f, int profile, int makerId, int remembered) {
  const uint8_t status = info.GetOptionByte1();
  // Only bit 0x04 changes, and the other status bits are kept.
  info.SetOptionByte1(static_cast<uint8_t>(f.distribution ? status | 0x04 : status & ~0x04));
  int remember = -1;
  if (MfiHasCodeType(profile, makerId)) {
    remember = MfiCodeValue(f.codeIndex, remembered);
    info.SetTextCodeType(static_cast<uint8_t>(remember));
  } else {
    // Without a code-type choice the text code is cleared to 0 and -1 is returned, so nothing is
    // remembered.
    info.SetTextCodeType(0);
  }
  std::string title = f.title;
  // A title within the limit is stored exactly as typed.
  if (title.size() > kMfiTitleLimit) CContentsInfo::ConvertText(kTextCodeShiftJis, title, kMfiTitleLimit);
  CSongTextInfo song(info.GetSongTextInfo());
  song.SetText(1, title);
  info.SetSongTextInfo(song);
  info.SetText(5, f.dateCreated);
  info.SetText(4, f.copyright);
  info.SetText(7, f.copyrightManager);
  info.SetText(8, f.management);
  // Fitting runs only after every text is stored, over the fields of kMfiFitMask.
  info.FitTexts(kMfiFitMask);
  return remember;
}

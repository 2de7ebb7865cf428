#include "uikit/EnglishWords.h"

#include <QRegularExpression>

#include "platform/strings/StringTable.h"

namespace ui {

namespace {

const QRegularExpression& LatinWord() {
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
  return word;
}

/// The ending of a file pattern ("*.vkz").
const QRegularExpression& PatternEnding() {
  static const QRegularExpression ending(QStringLiteral(R"(\*\.([A-Za-z][A-Za-z0-9]{1,3})(?![A-Za-z0-9]))"));
  return ending;
}

/// Names that are the same in every language: the program's, the formats', the units' and the
/// keys' own.
bool IsKeptName(const QString& word) {
  static const QSet<QString> names = {
      QStringLiteral("Trillot"), QStringLiteral("Polyscan"), QStringLiteral("MFi"), QStringLiteral("StreamPCM"),
      QStringLiteral("TrSig"),   QStringLiteral("TwinVQ"),   QStringLiteral("Java"), QStringLiteral("Fs"),
      QStringLiteral("Hz"),      QStringLiteral("ms"),       QStringLiteral("dB"),   QStringLiteral("Ctrl"),
  };
  return names.contains(word);
}

/// A name that is no word: a file name with its extension, a file pattern, a path ("demo.mid",
/// "*.wav", "/tmp/a"), a character set ("Shift-JIS", "Big5") or an option of the command line
/// ("-OUTPUT:").
bool IsName(const QString& token) {
  static const QRegularExpression file(QStringLiteral(R"(^[\w~\-]+\.[A-Za-z0-9]{1,4}$)"));
  static const QRegularExpression option(QStringLiteral(R"(^-[A-Z]+:)"));
  static const QRegularExpression charset(
      QStringLiteral(R"(^(Shift-JIS|Latin-1|EUC-KR|ISO-2022-KR|HZ-GB-2312|Big5|KOI8-R|TCVN-5773:1993|UCS-2|UTF-8)$)"));
  return token.startsWith(QLatin1Char('/')) || token.contains(QStringLiteral("*.")) || file.match(token).hasMatch() ||
         charset.match(token).hasMatch() || option.match(token).hasMatch();
}

/// What the English table writes as words, with a capital and small letters ("Panpot",
/// "Output"), in capitals.
QSet<QString> WordsOf(const QStringList& english) {
  QSet<QString> words;
  for (const QString& text : english) {
    for (auto it = LatinWord().globalMatch(text); it.hasNext();) {
      const QString word = it.next().captured();
      if (word.at(0).isUpper() && word.mid(1) == word.mid(1).toLower()) words.insert(word.toUpper());
    }
  }
  return words;
}

QStringList TextsOf(const platform::StringTable& table) {
  QStringList texts;
  auto take = [&texts](std::string_view text) { texts << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); };
  for (int id : table.Ids()) take(*table.Find(id));
  for (const std::string& key : table.Keys()) take(*table.Find(key));
  return texts;
}

}  // namespace

QSet<QString> EnglishWords::KeptAbbreviations() {
  return KeptAbbreviations(TextsOf(platform::StringTable::ForLanguage("zh_CN")), TextsOf(platform::StringTable::English()));
}

QSet<QString> EnglishWords::KeptAbbreviations(const QStringList& chinese, const QStringList& english) {
  // Names in capitals that the English table also writes as words elsewhere: the operator's
  // frequency multiple (beside "Multi HV-Script") and the evaluation board (beside "Save As").
  static const QSet<QString> namesThatAreWords = {QStringLiteral("MULTI"), QStringLiteral("AS")};
  // A word merely left in capitals by the Chinese table is no abbreviation of its own.
  const QSet<QString> words = WordsOf(english);
  QSet<QString> kept;
  for (const QString& s : chinese) {
    for (auto it = LatinWord().globalMatch(s); it.hasNext();) {
      const QString word = it.next().captured();
      if (word == word.toUpper() && (!words.contains(word) || namesThatAreWords.contains(word))) kept.insert(word);
    }
    // The endings of its file patterns, in capitals: a file's kind is named by its ending
    // ("VKZ 文件") where the system has no name for it.
    for (auto it = PatternEnding().globalMatch(s); it.hasNext();) kept.insert(it.next().captured(1).toUpper());
  }
  return kept;
}

QStringList EnglishWords::In(const QString& text, const QSet<QString>& kept) {
  // A file name inside a longer token ("Trillot.ini（初始）") is a name too.
  static const QRegularExpression fileInside(QStringLiteral(R"([\w~\-]+\.[A-Za-z][A-Za-z0-9]{0,3}(?![A-Za-z0-9]))"));
  // A printf conversion of a table's text ("%ld", "%-3s") is no word either.
  static const QRegularExpression conversion(QStringLiteral(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l)?[a-zA-Z])"));
  QStringList english;
  for (QString token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    if (IsName(token)) continue;
    token.replace(fileInside, QStringLiteral(" "));
    token.replace(conversion, QStringLiteral(" "));
    for (auto it = LatinWord().globalMatch(token); it.hasNext();) {
      const QString word = it.next().captured();
      if (IsKeptName(word)) continue;
      if (word == word.toUpper() && kept.contains(word)) continue;
      english << word;
    }
  }
  return english;
}

}  // namespace ui

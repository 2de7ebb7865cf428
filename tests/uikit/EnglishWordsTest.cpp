// Tests of finding what reads as English in a text of the Chinese interface.
#include "uikit/EnglishWords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/strings/StringTable.h"

namespace {

TEST(EnglishWords, FindsEnglishWordsAndPassesNumbersNamesAndKeptAbbreviations) {
  const QSet<QString> kept = {QStringLiteral("FM"), QStringLiteral("PCM"), QStringLiteral("TL"), QStringLiteral("MSB")};
  struct Case {
    const char* text;
    const char* english;  // the words found, one blank apart
  };
  const Case cases[] = {
      {"Voice List", "Voice List"},
      {"音色表", ""},
      {"Operator1", "Operator"},
      {"算子1", ""},
      {"Ch16", "Ch"},
      {"ALL", "ALL"},              // capitals the Chinese table does not keep
      {"FM 音色编辑", ""},         // capitals it keeps
      {"音色库 MSB", ""},
      {"TL", ""},
      {"C#4", ""},                 // note names
      {"C#1-C4", ""},
      {"F4", ""},                  // one letter is no word
      {"-25.624", ""},
      {"demo.mid", ""},            // file names, patterns and paths
      {"声音文件 (*.wav *.aif)", ""},
      {"    /tmp/run/demo.mid", ""},
      {"Shift-JIS", ""},           // character sets
      {"给出 -OUTPUT: 名称", ""},  // options of the command line
      {"8000Hz", ""},              // units and names every language keeps
      {"关于 Trillot", ""},
      {"GT[sec]", "GT sec"},
      {"4bit ADPCM", "bit ADPCM"},
      {"EventDens.(byte/s)", "EventDens byte"},
      {"偏移 = %ld, 块大小 = %-3lu", ""},  // printf conversions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ui::EnglishWords::In(QString::fromUtf8(c.text), kept).join(QLatin1Char(' ')), QString::fromUtf8(c.english));
  }
}

// A word the Chinese table merely leaves in capitals keeps nothing by being there: the English
// table writes it as a word.
TEST(EnglishWords, AWordLeftInCapitalsIsNoKeptAbbreviation) {
  const QStringList chinese = {QStringLiteral("PANPOT"), QStringLiteral("TL"), QStringLiteral("MULTI"),
                               QStringLiteral("从多重 HV 脚本文件导入"), QStringLiteral("未找到 AS 评估板。"),
                               QStringLiteral("VKZ 文件 (*.vkz)|*.vkz||")};
  const QStringList english = {QStringLiteral("PANPOT"), QStringLiteral("Panpot"), QStringLiteral("TL"),
                               QStringLiteral("MULTI"), QStringLiteral("Import from Multi HV-Script File"),
                               QStringLiteral("As board not found."), QStringLiteral("VKZ File (*.vkz)|*.vkz||")};
  const QSet<QString> kept = ui::EnglishWords::KeptAbbreviations(chinese, english);
  struct Case {
    const char* word;
    bool kept;
  };
  const Case cases[] = {
      {"PANPOT", false},  // "Panpot" elsewhere
      {"TL", true},
      {"HV", true},
      {"MULTI", true},    // the operator's register
      {"AS", true},       // the board's name
      {"VKZ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(kept.contains(QString::fromLatin1(c.word)), c.kept) << c.word;
  EXPECT_EQ(ui::EnglishWords::In(QStringLiteral("PANPOT"), kept).join(QLatin1Char(' ')).toStdString(), "PANPOT");
}

TEST(EnglishWords, KeptAbbreviationsAreTheCapitalsOfTheChineseTable) {
  const QSet<QString> kept = ui::EnglishWords::KeptAbbreviations();
  for (const char* word : {"FM", "PCM", "MSB", "VELK", "LED", "VKZ", "MMF"}) EXPECT_TRUE(kept.contains(QString::fromLatin1(word))) << word;
  EXPECT_FALSE(kept.contains(QStringLiteral("ALL")));
  EXPECT_FALSE(kept.contains(QStringLiteral("OK")));
}

// Every text of the Chinese table reads as Chinese, messages and menus included: what it keeps
// in Latin letters are names, units and the chip's abbreviations. Default extensions and the
// web host are no texts to read.
TEST(EnglishWords, NoTextOfTheChineseTableIsEnglish) {
  const platform::StringTable& chinese = platform::StringTable::ForLanguage("zh_CN");
  const QSet<QString> kept = ui::EnglishWords::KeptAbbreviations();
  const std::set<int> notTexts = {2068, 2069, 2070, 2071, 2072, 2073, 2075, 2077, 2138, 2187};
  auto check = [&kept](const std::string& key, std::string_view text) {
    const QStringList english = ui::EnglishWords::In(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), kept);
    EXPECT_TRUE(english.isEmpty()) << key << ": " << english.join(QLatin1Char(' ')).toStdString();
  };
  for (int id : chinese.Ids())
    if (!notTexts.count(id)) check(std::to_string(id), *chinese.Find(id));
  for (const std::string& key : chinese.Keys())
    if (key != "web.host") check(key, *chinese.Find(key));
}

}  // namespace

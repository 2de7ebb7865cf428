// Finds what reads as English in a text of the Chinese interface.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace ui {

class EnglishWords {
 public:
  /// The all-capital abbreviations (chip, register and format names such as "FM", "TL", "VELK")
  /// that the Chinese string table itself keeps, and the endings of its file patterns in
  /// capitals ("VKZ" of "*.vkz"); a word in capitals that the English table writes as a word
  /// ("PANPOT" of "Panpot") is none.
  static QSet<QString> KeptAbbreviations();
  /// The same of the given texts of the two tables.
  static QSet<QString> KeptAbbreviations(const QStringList& chinese, const QStringList& english);

  /// The English words of `text`: runs of two or more Latin letters, except those inside numbers,
  /// note names, file names and paths, the names every language keeps (the product's, the
  /// formats' and the units' own), and the all-capital abbreviations that `kept` holds.
  static QStringList In(const QString& text, const QSet<QString>& kept);
};

}  // namespace ui

/*
 * Reads the interface language and, for any language starting with "zh", widens the application
 * font with CJK fallback families, installs Qt's qtbase translation and sets a Simplified Chinese
 * default locale. Any other language keeps the font as it is, gets no translation and falls back
 * to the United States locale. ApplyInterfaceLanguage runs the three steps in turn for this run.
 */
#include "uikit/InterfaceLanguage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <string>

#include "platform/strings/StringTable.h"

namespace ui {

// rfind at position 0 is a prefix test: "zh_CN" and "zh" match, "en" does not.
bool IsChineseInterface() { return platform::UiLanguage().rfind("zh", 0) == 0; }

QStringList ChineseFallbackFamilies() {
  // WenQuanYi Micro Hei is what scripts/deps.sh installs; the others are the compact CJK fonts a
  // desktop is likely to have instead.
  return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback"),
          QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")};
}

QFont InterfaceFont(const QFont& base, const std::string& language) {
  if (language.rfind("zh", 0) != 0) return base;
  QFont font = base;
  QStringList families = base.families();
  // A font with an empty family list still keeps its single family first, ahead of the fallbacks.
  if (families.isEmpty()) families << base.family();
  for (const QString& family : ChineseFallbackFamilies())
    if (!families.contains(family)) families << family;
  font.setFamilies(families);
  return font;
}

QTranslator* InstallQtTranslation(QApplication& app, const std::string& language) {
  if (language.rfind("zh", 0) != 0) return nullptr;
  // Parented to the application, so a loaded translator lives as long as it does.
  auto* translator = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // For "zh_CN" this looks for qtbase_zh_CN in Qt's translations folder.
  if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language), folder)) {
    delete translator;
    return nullptr;
  }
  QApplication::installTranslator(translator);
  return translator;
}

QLocale InterfaceLocale(const std::string& language) {
  if (language.rfind("zh", 0) == 0) return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

void ApplyInterfaceLanguage(QApplication& app) {
  const std::string language = platform::UiLanguage();
  QApplication::setFont(InterfaceFont(QApplication::font(), language));
  InstallQtTranslation(app, language);
  QLocale::setDefault(InterfaceLocale(language));
}

}  // namespace ui

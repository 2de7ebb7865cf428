// Tests of the interface language on the window side: Chinese texts have glyphs in the fonts the
// widgets resolve to, and Qt's own texts follow the language.
#include "uikit/InterfaceLanguage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QRawFont>
#include <QTranslator>
#include <string>
#include <vector>

#include "app/core/MessageStyle.h"
#include "platform/strings/StringTable.h"
#include "uikit/QtMessagePresenter.h"
#include "tests/RequiredTool.h"

namespace {

const std::string kChinese = "zh_CN";

// Looks the id up in the Chinese string table; an id with no text gives an empty QString. The
// UTF-8 bytes are converted with their explicit size.
QString ChineseText(int id) {
  const auto text = platform::StringTable::ForLanguage(kChinese).Find(id);
  return text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())) : QString();
}

bool IsCjk(char32_t c) { return c >= 0x2E80 && c <= 0x9FFF; }
// True as soon as one code point lies in the IsCjk range.
bool HasCjk(const QString& text) {
  for (char32_t c : text.toUcs4())
    if (IsCjk(c)) return true;
  return false;
}

/// The characters of `text` that no family of `font`'s fallback chain can draw.
QString MissingGlyphs(const QFont& font, const QString& text) {
  QStringList families = font.families();
  // A font set up with one family can report an empty families() list; its single family then
  // stands for the chain.
  if (families.isEmpty()) families << font.family();
  std::vector<QRawFont> raws;
  for (const QString& family : families) {
    // Each family is tried alone at the same point size, so every family is checked on its own.
    QFont one(family, font.pointSize());
    QRawFont raw = QRawFont::fromFont(one);
    // A family that is not installed resolves to another; count only what was asked for.
    if (raw.isValid() && raw.familyName() == family) raws.push_back(raw);
  }
  QString missing;
  for (char32_t c : text.toUcs4()) {
    // Control characters and '&', the mnemonic marker, are never drawn as glyphs, so they are not
    // counted.
    if (c < 0x20 || c == '&') continue;
    bool found = false;
    // A character counts as drawable if any family of the chain supports it.
    for (const QRawFont& raw : raws) found = found || raw.supportsCharacter(c);
    if (!found) missing += QString::fromUcs4(&c, 1);
  }
  return missing;
}

/// Every text a widget shows: its own labels and buttons.
QStringList ShownTexts(const QWidget& widget) {
  QStringList texts;
  for (const QLabel* label : widget.findChildren<QLabel*>()) texts << label->text();
  for (const QAbstractButton* button : widget.findChildren<QAbstractButton*>()) texts << button->text();
  // Buttons and labels that show only an icon have empty text, which would otherwise reach the
  // glyph checks.
  texts.removeAll(QString());
  return texts;
}

// True when at least one fallback family really resolves to itself, with the same test
// MissingGlyphs applies.
bool ChineseFontInstalled() {
  for (const QString& family : ui::ChineseFallbackFamilies()) {
    QRawFont raw = QRawFont::fromFont(QFont(family, 9));
    if (raw.isValid() && raw.familyName() == family) return true;
  }
  return false;
}

/// The application font in Chinese for one test, the English one restored after it.
class ChineseFont {
 public:
  // The previous application font is saved before it is replaced. The destructor restores it, so
  // later tests get the English font back; copying is deleted so that only one restore happens.
  ChineseFont() : m_saved(QApplication::font()) {
    QApplication::setFont(ui::InterfaceFont(QFont("DejaVu Sans", 9), kChinese));
  }
  ~ChineseFont() { QApplication::setFont(m_saved); }
  ChineseFont(const ChineseFont&) = delete;
  ChineseFont& operator=(const ChineseFont&) = delete;

 private:
  QFont m_saved;
};

class QtTranslation {
 public:
  // m_translator is null when Qt's Chinese translation could not be installed. The destructor
  // removes the translator from the application before deleting it.
  explicit QtTranslation(QApplication& app) : m_translator(ui::InstallQtTranslation(app, kChinese)) {}
  ~QtTranslation() {
    if (m_translator) QApplication::removeTranslator(m_translator);
    delete m_translator;
  }
  QtTranslation(const QtTranslation&) = delete;
  QtTranslation& operator=(const QtTranslation&) = delete;
  bool Installed() const { return m_translator != nullptr; }

 private:
  QTranslator* m_translator;
};

// Dereferences the cast, so a QApplication must already exist when a test calls it.
QApplication& App() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// English is the no-change case: the base font comes back equal and no Qt translator is made, so
// nothing needs removing afterwards.
TEST(InterfaceLanguage, EnglishKeepsTheFontAsItIs) {
  const QFont base("DejaVu Sans", 9);
  // InstallQtTranslation returns nullptr here, which is also what QtTranslation treats as not
  // installed.
  EXPECT_EQ(ui::InterfaceFont(base, "en"), base);
  EXPECT_EQ(ui::InstallQtTranslation(App(), "en"), nullptr);
}

TEST(InterfaceLanguage, ChineseFontFallsBackToTheCjkFamiliesAfterItsOwn) {
  const QFont font = ui::InterfaceFont(QFont("DejaVu Sans", 9), kChinese);
  const QStringList families = font.families();
  ASSERT_FALSE(families.isEmpty());
  // The widget's own family stays first, so Latin letters keep it, and the CJK families only
  // follow it for characters it lacks.
  EXPECT_EQ(families.front(), "DejaVu Sans");
  EXPECT_TRUE(families.contains("WenQuanYi Micro Hei"));
  EXPECT_EQ(font.pointSize(), 9);
}

TEST(InterfaceLanguage, EveryCharacterOfChineseMessageBoxesHasAGlyph) {
  // Skips rather than fails on machines without a CJK font, since the glyph checks below would
  // fail there.
  TRILLOT_REQUIRE_TOOL(ChineseFontInstalled(), "needs a CJK font (fonts-wqy-microhei)");
  ChineseFont font;
  QtTranslation translation(App());
  for (int id : {7091, 7077, 7083}) {
    const QString text = ChineseText(id);
    ASSERT_TRUE(HasCjk(text)) << "message " << id << " has no Chinese text";
    // The check bites: the Latin font alone cannot draw these.
    EXPECT_NE(MissingGlyphs(QFont("DejaVu Sans", 9), text), QString());
    auto box = ui::QtMessagePresenter::BuildBox(text, GetMessageStyle(id), nullptr);
    // Polishing resolves the box's font from the application font set by ChineseFont before
    // box->font() is read.
    box->ensurePolished();
    for (const QString& shown : ShownTexts(*box)) {
      EXPECT_EQ(MissingGlyphs(box->font(), shown), QString()) << "message " << id << ": " << shown.toStdString();
      // Empty texts were removed by ShownTexts, so front() always has a character to check.
      EXPECT_TRUE(QFontMetrics(box->font()).inFontUcs4(shown.toUcs4().front())) << shown.toStdString();
    }
  }
}

TEST(InterfaceLanguage, StandardButtonsAreChineseWithTheTranslationAndEnglishWithout) {
  ChineseFont font;
  {
    QtTranslation translation(App());
    TRILLOT_REQUIRE_TOOL(translation.Installed(), "needs Qt's Chinese translation (qt6-translations-l10n)");
    auto box = ui::QtMessagePresenter::BuildBox(ChineseText(7091), GetMessageStyle(7091), nullptr);
    for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
      const QString text = box->button(button)->text();
      EXPECT_TRUE(HasCjk(text)) << text.toStdString();
      // This test requires only the translation, not a CJK font, so the glyph check runs only
      // where such a font exists.
      if (ChineseFontInstalled()) {
        EXPECT_EQ(MissingGlyphs(box->font(), text), QString()) << text.toStdString();
      }
    }
  }
  auto english = ui::QtMessagePresenter::BuildBox("Exist editing document.", GetMessageStyle(7091), nullptr);
  // The '&' mnemonic marker is stripped before comparing with the plain word.
  EXPECT_EQ(english->button(QMessageBox::Yes)->text().remove('&'), "Yes");
}

TEST(InterfaceLanguage, FileDialogLabelsAreChineseAndDrawable) {
  ChineseFont font;
  QtTranslation translation(App());
  TRILLOT_REQUIRE_TOOL(translation.Installed(), "needs Qt's Chinese translation (qt6-translations-l10n)");
  TRILLOT_REQUIRE_TOOL(ChineseFontInstalled(), "needs a CJK font (fonts-wqy-microhei)");
  QFileDialog dialog(nullptr, ChineseText(7083));
  // Without this option the platform could show its own dialog, leaving no Qt labels or buttons to
  // read.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.ensurePolished();
  const QStringList texts = ShownTexts(dialog);
  int chinese = 0;
  for (const QString& text : texts) {
    chinese += HasCjk(text) ? 1 : 0;
    EXPECT_EQ(MissingGlyphs(dialog.font(), text), QString()) << text.toStdString();
  }
  // At least two of the dialog's texts must be Chinese, not just the title passed in.
  EXPECT_GE(chinese, 2) << texts.join('|').toStdString();
  EXPECT_EQ(MissingGlyphs(dialog.font(), dialog.windowTitle()), QString());
}

}  // namespace

// Tests of reading the texts a window shows from its painting.
#include "uikit/VisibleTexts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

/// Paints its text into a picture of its own first, as the program's grids do, unless the
/// painter keeps texts.
class BufferedPane : public QWidget {
 public:
  BufferedPane(QString text, bool direct, QWidget* parent) : QWidget(parent), m_text(std::move(text)), m_direct(direct) {
    setMinimumSize(120, 30);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (m_direct && ui::VisibleTexts::Records(painter)) return Paint(painter);
    QPixmap picture(size());
    picture.fill(Qt::white);
    QPainter p(&picture);
    Paint(p);
    p.end();
    painter.drawPixmap(0, 0, picture);
  }

 private:
  void Paint(QPainter& p) const { p.drawText(rect(), Qt::AlignCenter, m_text); }

  QString m_text;
  bool m_direct;
};

TEST(VisibleTexts, ReadsCaptionControlsTabsHeadersAndPaintedTexts) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Voice Assign Map"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Bank MSB"), &window));
  layout->addWidget(new QPushButton(QStringLiteral("Load..."), &window));
  layout->addWidget(new QCheckBox(QStringLiteral("before the change"), &window));
  auto* combo = new QComboBox(&window);
  combo->addItems({QStringLiteral("Normal"), QStringLiteral("Drum")});
  layout->addWidget(combo);
  auto* tabs = new QTabBar(&window);
  tabs->addTab(QStringLiteral("Operator1"));
  tabs->addTab(QStringLiteral("Operator2"));
  layout->addWidget(tabs);
  auto* model = new QStandardItemModel(1, 2, &window);
  model->setHorizontalHeaderLabels({QStringLiteral("Tick"), QStringLiteral("Type")});
  model->setItem(0, 1, new QStandardItem(QStringLiteral("Note")));
  auto* table = new QTableView(&window);
  table->setModel(model);
  layout->addWidget(table);
  layout->addWidget(new BufferedPane(QStringLiteral("Instrument"), true, &window));
  auto* hidden = new QLabel(QStringLiteral("Hidden"), &window);
  layout->addWidget(hidden);
  hidden->hide();
  window.resize(300, 400);
  window.show();

  const QStringList texts = ui::VisibleTexts::Window(&window);
  for (const char* shown : {"Voice Assign Map", "Bank MSB", "Load...", "before the change", "Normal", "Operator1",
                            "Operator2", "Tick", "Type", "Note", "Instrument"}) {
    EXPECT_TRUE(texts.contains(QString::fromLatin1(shown))) << shown << " in " << texts.join(" | ").toStdString();
  }
  EXPECT_FALSE(texts.contains(QStringLiteral("Drum")));  // a list entry not shown
  EXPECT_FALSE(texts.contains(QStringLiteral("Hidden")));
}

// A pane that paints a picture of its texts, and nothing else, shows no text this can read:
// such a pane paints straight onto a painter that keeps texts.
TEST(VisibleTexts, SeesNoTextInAPictureSoPanesPaintDirectlyForIt) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new BufferedPane(QStringLiteral("Buffered"), false, &window));
  layout->addWidget(new BufferedPane(QStringLiteral("Direct"), true, &window));
  window.show();
  const QStringList texts = ui::VisibleTexts::Window(&window);
  EXPECT_FALSE(texts.contains(QStringLiteral("Buffered")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Direct")));
}

TEST(VisibleTexts, AnOrdinaryPainterKeepsPixels) {
  QPixmap picture(10, 10);
  QPainter p(&picture);
  EXPECT_FALSE(ui::VisibleTexts::Records(p));
}

}  // namespace

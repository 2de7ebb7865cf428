/*
 * Collects the texts a widget would show by rendering it onto a paint device whose engine records
 * text items and ignores every other drawing call. The device reports the real window's size and
 * resolution, so that layout matches the screen. The engine joins text items that continue one
 * another on the same baseline. Window puts the caption first and then renders the window and its
 * children into this device. Records lets painting code detect this engine and draw straight onto
 * it.
 */
#include "uikit/VisibleTexts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>
#include <QWidget>

namespace ui {

namespace {

/// Keeps the text of every text item drawn and draws nothing else. A line of text comes in
/// several items where its script or format changes (Chinese and Latin, an underlined mnemonic):
/// an item that starts where the last one ended on the same baseline joins it.
class TextKeepingEngine final : public QPaintEngine {
 public:
  // Claims every feature, so that QPainter hands all drawing to this engine rather than emulating
  // any of it.
  TextKeepingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& changed) override {
    if (changed.state() & QPaintEngine::DirtyTransform) m_transform = changed.transform();
  }
  Type type() const override { return QPaintEngine::User; }

  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    const QString text = item.text();
    if (text.isEmpty()) return;
    const QPointF start = m_transform.map(at);
    // The item's end is its start moved by its advance width and mapped through the same
    // transform; the next item is compared with this point.
    const QPointF end = m_transform.map(at + QPointF(item.width(), 0));
    constexpr qreal kSlack = 1.5;
    // Example: an item ending at (40, 12) and a next item starting at (41, 12.5) differ by 1 and
    // 0.5, both under 1.5, so the new text is appended to the last entry.
    if (!m_texts.isEmpty() && qAbs(start.y() - m_lastEnd.y()) < kSlack && qAbs(start.x() - m_lastEnd.x()) < kSlack) {
      m_texts.last() += text;
    } else {
      m_texts << text;
    }
    m_lastEnd = end;
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF*, int) override {}
  void drawRects(const QRect*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawPoints(const QPointF*, int) override {}

  const QStringList& Texts() const { return m_texts; }

 private:
  QStringList m_texts;
  QTransform m_transform;
  QPointF m_lastEnd;
};

/// A device of the window's size and resolution, so that texts are laid out as on the screen.
class TextKeepingDevice final : public QPaintDevice {
 public:
  explicit TextKeepingDevice(const QWidget& like) : m_like(like) {}

  QPaintEngine* paintEngine() const override { return &m_engine; }
  const QStringList& Texts() const { return m_engine.Texts(); }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return m_like.width();
      case PdmHeight: return m_like.height();
      case PdmWidthMM: return m_like.widthMM();
      case PdmHeightMM: return m_like.heightMM();
      case PdmNumColors: return m_like.colorCount();
      case PdmDepth: return m_like.depth();
      case PdmDpiX: return m_like.logicalDpiX();
      case PdmDpiY: return m_like.logicalDpiY();
      case PdmPhysicalDpiX: return m_like.physicalDpiX();
      case PdmPhysicalDpiY: return m_like.physicalDpiY();
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  const QWidget& m_like;
  // Mutable because paintEngine() is const yet must return a non-const engine pointer.
  mutable TextKeepingEngine m_engine;
};

}  // namespace

bool VisibleTexts::Records(const QPainter& painter) {
  return dynamic_cast<const TextKeepingEngine*>(painter.paintEngine()) != nullptr;
}

QStringList VisibleTexts::Window(QWidget* window) {
  QStringList texts;
  if (!window) return texts;
  QString caption = window->windowTitle();
  // Drops the [*] placeholder that Qt uses for the modified marker in titles.
  caption.remove(QStringLiteral("[*]"));
  if (!caption.isEmpty()) texts << caption;
  TextKeepingDevice device(*window);
  // No offset and an empty region render the whole window; DrawChildren without
  // DrawWindowBackground paints the children but no background.
  window->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  texts << device.Texts();
  return texts;
}

}  // namespace ui

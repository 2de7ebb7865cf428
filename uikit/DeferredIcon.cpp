/*
 * Builds icons lazily. DeferredIcon wraps a factory in an engine whose first query of any kind
 * runs the factory once and keeps the result; every later query goes to that kept icon. The
 * factory sits in a shared_ptr so clones share it, and a clone made before first use builds its
 * own icon. The proxy style hands out such icons for its standard pixmaps and holds the base style
 * and the asking widget through QPointer, so a build after either is gone gives a null icon or no
 * widget.
 */
#include "uikit/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>
#include <memory>
#include <optional>

namespace ui {

namespace {

class DeferredIconEngine final : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::shared_ptr<const std::function<QIcon()>> make) : m_make(std::move(make)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    // The engine gets a device-pixel size and the icon wants a logical one: 32x32 at scale 2 asks
    // for a 16x16 pixmap at ratio 2.
    return Icon().pixmap(size / scale, scale, mode, state);
  }
  void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
    Icon().addPixmap(pixmap, mode, state);
  }
  void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    Icon().addFile(fileName, size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // Answers without building: unmade counts as not null, and a factory that returned a null icon
  // makes it null afterwards.
  bool isNull() override { return m_made && m_icon.isNull(); }
  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

 private:
  // Every query passes through here. The flag is set even when the factory returns a null icon, so
  // the factory never runs twice.
  QIcon& Icon() {
    if (!m_made) {
      m_icon = (*m_make)();
      m_made = true;
    }
    return m_icon;
  }
  std::shared_ptr<const std::function<QIcon()>> m_make;
  bool m_made = false;
  QIcon m_icon;
};

class DeferredIconStyle final : public QProxyStyle {
 public:
  explicit DeferredIconStyle(const QString& base) : QProxyStyle(base) {}
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    // The option and the widget may not outlive the call: the option is kept as a copy of its
    // common part (its direction picks the mirrored arrows), the widget only while it lives.
    QPointer<QStyle> base = baseStyle();
    std::optional<QStyleOption> kept;
    if (option) kept = *option;
    QPointer<QWidget> asker(const_cast<QWidget*>(widget));
    // The lambda holds copies only: if the base style is destroyed first, the build gives an empty
    // icon.
    return DeferredIcon([base, icon, kept, asker] {
      return base ? base->standardIcon(icon, kept ? &*kept : nullptr, asker.data()) : QIcon();
    });
  }
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make) {
  return QIcon(new DeferredIconEngine(std::make_shared<const std::function<QIcon()>>(std::move(make))));
}

QStyle* StyleWithDeferredIcons(const QString& base) { return new DeferredIconStyle(base); }

}  // namespace ui

/*
 * Shows an AccessLog's lines in a fixed space of 500 rows by 256 columns, with its own vertical
 * and horizontal scroll bars whose values are the top line and first character column. Vertical
 * codes arrive through the ScrollVert override and horizontal ones from the bar's signals; both go
 * through Step, which clamps to the bar's current maximum. resizeEvent places the bars and sets
 * their page steps and maxima from the visible rows and columns, which ClientSize and the font
 * metrics give. Painting renders the lines into an image, unless the painter records visible
 * texts; then it draws them directly. The frame creates the pane and saves its placement when
 * destroyed.
 */
#include "views/AccessLogWnd.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/core/AccessLog.h"
#include "platform/host/HostServices.h"
#include "uikit/DialogTemplate.h"
#include "uikit/ScrollCodes.h"
#include "uikit/UiText.h"
#include "uikit/VisibleTexts.h"
#include "views/GraphFrame.h"

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 is 0x80, while a lead byte such as
// 0xE2 gives 0xC0.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

CAccessLogWnd::CAccessLogWnd(const AccessLog& log, QWidget* parent) : CWheelScrollWnd(parent), m_log(log) {
  setObjectName(ui::ControlName(kPaneId));
  setAttribute(Qt::WA_OpaquePaintEvent);
  const QFontMetrics metrics(font());
  // At least 1 keeps VisibleRows and VisibleColumns from dividing by zero.
  m_lineHeight = std::max(metrics.height(), 1);
  m_charWidth = std::max(metrics.averageCharWidth(), 1);
  m_vbar = new QScrollBar(Qt::Vertical, this);
  m_hbar = new QScrollBar(Qt::Horizontal, this);
  // These ranges span the whole scroll space; resizeEvent later lowers each maximum by the visible
  // page.
  m_vbar->setRange(0, kRows - 1);
  m_hbar->setRange(0, kColumns - 1);
  m_vbar->setSingleStep(kRowStep);
  m_hbar->setSingleStep(kColumnStep);
  SetVerticalBar(m_vbar);
  connect(m_hbar, &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollHorz(scroll::CodeOfAction(action), m_hbar->sliderPosition()); });
  connect(m_hbar, &QAbstractSlider::sliderReleased, this,
          [this] { ScrollHorz(scroll::kThumbPosition, m_hbar->sliderPosition()); });
}

int CAccessLogWnd::TopLine() const { return m_vbar->value(); }
int CAccessLogWnd::FirstColumn() const { return m_hbar->value(); }

QSize CAccessLogWnd::ClientSize() const {
  return {std::max(width() - m_vbar->sizeHint().width(), 0), std::max(height() - m_hbar->sizeHint().height(), 0)};
}

int CAccessLogWnd::VisibleRows() const { return ClientSize().height() / m_lineHeight; }
int CAccessLogWnd::VisibleColumns() const { return ClientSize().width() / m_charWidth; }

// Example: from 460 with a page of 30 and a maximum of 470, kPageDown gives 490, clamped to 470. A
// negative maximum clamps to 0, and unknown codes keep the current position.
int CAccessLogWnd::Step(int code, int current, int line, int page, int position, int maxPosition) {
  int next = current;
  switch (code) {
    case scroll::kLineUp: next = current - line; break;
    case scroll::kLineDown: next = current + line; break;
    case scroll::kPageUp: next = current - page; break;
    case scroll::kPageDown: next = current + page; break;
    case scroll::kThumbPosition:
    case scroll::kThumbTrack: next = position; break;
    case scroll::kTop: next = 0; break;
    case scroll::kBottom: next = maxPosition; break;
    default: break;
  }
  return std::clamp(next, 0, std::max(maxPosition, 0));
}

void CAccessLogWnd::ScrollVert(int code, int position, QScrollBar*) {
  if (code == scroll::kEndScroll) return;
  m_vbar->setValue(Step(code, TopLine(), kRowStep, std::max(VisibleRows(), 1), position, m_vbar->maximum()));
  update();
}

void CAccessLogWnd::ScrollHorz(int code, int position) {
  if (code == scroll::kEndScroll) return;
  m_hbar->setValue(
      Step(code, FirstColumn(), kColumnStep, std::max(VisibleColumns(), 1), position, m_hbar->maximum()));
  update();
}

int CAccessLogWnd::ScrollToEnd() {
  const int rows = VisibleRows();
  const int count = m_log.GetLineCount();
  // Example: 101 lines, 30 rows, top 0: 101 > 30, so top = (101 - 30 + 1) & ~1 = 72; 100 lines
  // give 71 & ~1 = 70. The scroll bar limits the value to its maximum, 470 at 30 rows.
  if (count - TopLine() > rows) m_vbar->setValue((count - rows + 1) & ~1);
  update();
  return 1;
}

void CAccessLogWnd::UpdateView(const QWidget* sender) {
  // When the window itself is the sender, only the voice windows are refreshed; it does not
  // repaint itself.
  if (sender == this) {
    platform::ui().UpdateVoiceWindows();
    return;
  }
  update();
}

QString CAccessLogWnd::VisibleText(const std::string& line, int firstColumn) {
  // Example: with a 3-byte character at bytes 254 to 256 of a longer line, end starts at 256, a
  // continuation byte, and steps back to the lead byte at 254. The whole character is then left
  // out rather than split.
  size_t end = std::min(line.size(), static_cast<size_t>(kColumns));
  while (end < line.size() && end > 0 && IsContinuation(line[end])) --end;
  size_t from = 0;
  // Each skipped column passes one lead byte and its continuation bytes. A firstColumn past the
  // line's characters gives an empty string.
  for (int skipped = 0; skipped < firstColumn && from < end; ++skipped) {
    ++from;
    while (from < end && IsContinuation(line[from])) ++from;
  }
  return QString::fromUtf8(line.data() + from, static_cast<qsizetype>(end - from));
}

QImage CAccessLogWnd::Render() const {
  const QSize size = ClientSize();
  // At least 1 by 1, so a window smaller than its scroll bars still gets a non-empty image.
  QImage image(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintLines(p, size);
  return image;
}

void CAccessLogWnd::PaintLines(QPainter& p, const QSize& size) const {
  p.setFont(font());
  p.setPen(Qt::black);
  const int top = TopLine();
  for (int line = top; line < m_log.GetLineCount(); ++line) {
    const int y = (line - top) * m_lineHeight;
    if (y >= size.height()) break;
    p.drawText(QRect(0, y, size.width(), m_lineHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               VisibleText(m_log.GetLine(line), FirstColumn()));
  }
}

void CAccessLogWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The fill covers only the rectangle from the image's bottom-right corner to the window's, where
  // the two bars meet.
  if (ui::VisibleTexts::Records(p)) return PaintLines(p, ClientSize());
  const QImage image = Render();
  p.drawImage(0, 0, image);
  p.fillRect(QRect(image.width(), image.height(), width() - image.width(), height() - image.height()),
             palette().window());
}

void CAccessLogWnd::resizeEvent(QResizeEvent* event) {
  CWheelScrollWnd::resizeEvent(event);
  const int barWidth = m_vbar->sizeHint().width();
  const int barHeight = m_hbar->sizeHint().height();
  m_vbar->setGeometry(width() - barWidth, 0, barWidth, std::max(0, height() - barHeight));
  m_hbar->setGeometry(0, height() - barHeight, std::max(0, width() - barWidth), barHeight);
  // The framework's bars keep the page inside the range: the last position is range - page + 1.
  const int rows = std::max(VisibleRows(), 1);
  const int columns = std::max(VisibleColumns(), 1);
  m_vbar->setPageStep(rows);
  // Example: 500 rows with 30 visible give a page step of 30 and a maximum of 470, so the last top
  // line shows rows 470 to 499.
  m_vbar->setMaximum(std::max(kRows - rows, 0));
  m_hbar->setPageStep(columns);
  m_hbar->setMaximum(std::max(kColumns - columns, 0));
}

CKZxAccessLogFrm::CKZxAccessLogFrm(const AccessLog& log, ui::IFrameSlots* frameSlots, QWidget* parent)
    : ui::MdiFrame(kClassName, 0, frameSlots, parent) {
  // The pane is a Qt child of the frame and is deleted with it.
  m_pane = new CAccessLogWnd(log, this);
  SetUpGraphFrame(*this, m_pane, ui::T("T2551.caption"), false);
}

CKZxAccessLogFrm::~CKZxAccessLogFrm() { SavePlacement(); }

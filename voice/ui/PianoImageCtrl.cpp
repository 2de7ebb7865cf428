/*
 * Draws a scrollable piano keyboard and reports left-button key presses and releases through the
 * m_keyDown and m_keyUp callbacks. m_position is the first visible note. PianoGeometry maps notes
 * to rectangles and clicks to notes for that position. Two repeat buttons at the right edge step
 * m_position between 0 and m_lastPosition. Setting a marked key hides those buttons, pins the view
 * near that key and lets only it be pressed. The disabled flag greys the white keys and ignores
 * the mouse.
 */
#include "voice/ui/PianoImageCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/core/NoteName.h"
#include "uikit/Drawing.h"
#include "voice/PianoGeometry.h"
#include "voice/ui/RepeatButton.h"

using voiceedit::PianoGeometry;

namespace {

constexpr uint32_t kBackground = 0xDCDCDC;
constexpr uint32_t kPressed = 0xFF8000;
constexpr uint32_t kMarked = 0xA0E6FF;
constexpr int kButtonSize = 18;  // the arrow texts whole at the program's font
constexpr int kButtonGap = 2;    // between the keys and the buttons

}  // namespace

CPianoImageCtrl::CPianoImageCtrl(QWidget* parent)
    : QWidget(parent), m_left(new CRepeatButton(0, QStringLiteral("<"), this)), m_right(new CRepeatButton(1, QStringLiteral(">"), this)) {
  setObjectName(QStringLiteral("KZxPianoImageCtrl"));
  for (CRepeatButton* b : {m_left, m_right}) {
    b->setFixedSize(kButtonSize, kButtonSize);
    b->SetRepeat(0, 50);
    // Button ids 0 and 1 reach OnScrollStep as scroll left and scroll right.
    b->SetStepHandler([this](int id) { OnScrollStep(id); });
    b->setFocusPolicy(Qt::NoFocus);
  }
  PlaceButtons();
}

// The width left over after the two buttons and the gap, never negative; for example, width 300
// gives 300 - 36 - 2 = 262.
int CPianoImageCtrl::KeyboardWidth() const { return std::max(0, width() - 2 * kButtonSize - kButtonGap); }

void CPianoImageCtrl::PlaceButtons() {
  // Side by side in a strip of their own right of the keys.
  m_right->move(width() - kButtonSize, 0);
  // At width 300 the right button sits at x 282 and the left at 264.
  m_left->move(width() - 2 * kButtonSize, 0);
}

void CPianoImageCtrl::resizeEvent(QResizeEvent*) {
  PlaceButtons();
  UpdatePositions();
}

void CPianoImageCtrl::UpdatePositions() {
  m_lastPosition = static_cast<uint8_t>(PianoGeometry::LastPosition(KeyboardWidth()));
  // A marked key starts the view 12 notes below it, or at 0: marked 60 gives position 48, marked 5
  // gives 0.
  if (m_markedKey != kNone) m_position = m_markedKey < 12 ? 0 : m_markedKey - 12;
}

void CPianoImageCtrl::OnScrollStep(int id) {
  // Each step is ignored at either end, so the position stays within 0 to m_lastPosition.
  if (id == 0 && m_position >= 1) --m_position;
  if (id == 1 && m_position < m_lastPosition) ++m_position;
  update();
}

void CPianoImageCtrl::SetMarkedKey(int key, int flag) {
  if (flag == 1) {
    m_markedKey = static_cast<uint8_t>(key & 0xFF);
    m_left->hide();
    m_right->hide();
  } else {
    m_markedKey = kNone;
    m_left->show();
    m_right->show();
  }
  UpdatePositions();
  update();
}

void CPianoImageCtrl::SetDisabled(int flag) {
  m_disabled = flag;
  update();
}

void CPianoImageCtrl::SetOriginNote(int originNote) {
  m_originNote = originNote;
  update();
}

void CPianoImageCtrl::DrawKey(QPainter& p, int note, bool pressed) const {
  const voiceedit::KeyRect r = PianoGeometry::KeyRectOf(note, m_position);
  // Keys with a nonzero height are black keys; white keys span the whole widget height.
  const int h = r.height ? r.height : height();
  QColor fill = r.height ? QColor(Qt::black) : QColor(Qt::white);
  if (m_disabled && !r.height) fill = QColor(200, 200, 200);
  // Later lines win: pressed beats marked, which beats the disabled grey.
  if (note == m_markedKey) fill = ui::FromColorRef(kMarked);
  if (pressed) fill = ui::FromColorRef(kPressed);
  p.fillRect(r.x, 0, r.width, h, fill);
  p.setPen(Qt::black);
  p.drawRect(r.x, 0, r.width - 1, h - 1);
  // Only unpressed white C keys (note % 12 == 0) are labelled, with spaces removed from the name.
  if (!r.height && note % 12 == 0 && !pressed) {
    p.setPen(Qt::darkGray);
    p.drawText(QRect(r.x, h - 14, r.width, 14), Qt::AlignCenter,
               QString::fromStdString(GetNoteName(note, m_originNote)).remove(QLatin1Char(' ')));
  }
}

void CPianoImageCtrl::paintEvent(QPaintEvent*) {
  // Positions are recomputed on every paint, so the view follows resizes and marked-key changes.
  UpdatePositions();
  QPainter p(this);
  p.fillRect(rect(), ui::FromColorRef(kBackground));
  QFont font = p.font();
  font.setPixelSize(9);
  p.setFont(font);
  const int keyboard = KeyboardWidth();
  p.setClipRect(0, 0, keyboard, height());
  // White keys first, black keys over them.
  for (int pass = 0; pass < 2; ++pass) {
    for (int note = m_position; note <= 127; ++note) {
      if (PianoGeometry::IsBlack(note) != (pass == 1)) continue;
      const voiceedit::KeyRect r = PianoGeometry::KeyRectOf(note, m_position);
      // Within each pass, the first key starting beyond the key area ends that pass; the clip
      // hides any partly visible key.
      if (r.x >= keyboard) break;
      DrawKey(p, note, note == m_pressedKey);
    }
  }
}

void CPianoImageCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_disabled) return;
  const QPoint pt = event->position().toPoint();
  if (!QRect(0, 0, KeyboardWidth(), height()).contains(pt)) return;
  // Capture is set even when no key is hit, so the matching release only clears it.
  m_captured = true;
  int note = -1;
  if (m_markedKey != kNone) {
    // With a marked key, a click elsewhere presses nothing.
    if (PianoGeometry::Contains(m_markedKey, pt.x(), pt.y(), m_position, height())) note = m_markedKey;
  } else {
    note = PianoGeometry::NoteAt(pt.x(), pt.y(), m_position);
  }
  if (note < 0) return;
  m_pressedKey = static_cast<uint8_t>(note);
  update();
  if (m_keyDown) m_keyDown(note);
}

void CPianoImageCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_disabled || !m_captured) return;
  m_captured = false;
  if (m_pressedKey == kNone) return;
  const int note = m_pressedKey;
  m_pressedKey = kNone;
  update();
  if (m_keyUp) m_keyUp(note);
}

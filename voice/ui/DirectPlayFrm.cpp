/*
 * Shows a fixed-size MDI child frame whose only content is a picture pane, and runs a
 * caller-supplied link-reset callback once however the frame goes away. CDirectPlayPane sizes
 * itself to the stored picture and keeps its label covering its whole rect. CKZxDirectPlayFrm
 * hosts the pane and locks its layout to that size. DestroyWindow, closeEvent and the destructor
 * all pass through ResetLinkOnce.
 */
#include "voice/ui/DirectPlayFrm.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPainter>

#include "uikit/DialogTemplate.h"
#include "uikit/PictureStore.h"
#include "uikit/UiText.h"
#include "voice/ui/VoiceWindowHost.h"

CDirectPlayPane::CDirectPlayPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CDirectPlayPane"));
  m_picture = new QLabel(this);
  m_picture->setObjectName(ui::ControlName(kPictureControl));
  m_picture->setFont(VoiceWindowHost::Font());
  m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QPixmap pixmap = ui::PictureStore::Instance().Pixmap(kPictureId);
  m_picture->setPixmap(pixmap);
  // A missing picture falls back to 308x81; the frame's fixed-size layout then takes its size from
  // this pane.
  setFixedSize(pixmap.isNull() ? QSize(308, 81) : pixmap.size());
  m_picture->setGeometry(rect());
}

void CDirectPlayPane::resizeEvent(QResizeEvent*) { m_picture->setGeometry(rect()); }

CKZxDirectPlayFrm::CKZxDirectPlayFrm(ui::IFrameSlots* frameSlots, LinkReset resetLink, QWidget* parent)
    : ui::MdiFrame(kClassName, 0, frameSlots, parent), m_resetLink(std::move(resetLink)) {
  // No sizing border: the frame fits its picture.
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint & ~Qt::WindowMinimizeButtonHint);
  setWindowTitle(ui::T("directPlay.title"));
  m_pane = new CDirectPlayPane(this);
  setWidget(m_pane);
  // SetFixedSize makes the layout hold the frame at the pane's size, so adjustSize cannot stretch
  // it.
  if (QLayout* l = layout()) l->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  move(0, 0);
}

CKZxDirectPlayFrm::~CKZxDirectPlayFrm() { ResetLinkOnce(); }

int CKZxDirectPlayFrm::SetFilePath(const std::string& path) {
  m_path = path;
  setWindowFilePath(ui::Q(path));
  return 1;
}

// m_linkReset makes the callback run at most once when DestroyWindow, closeEvent and the
// destructor all run in turn; an empty callback is skipped, but the flag is still set.
void CKZxDirectPlayFrm::ResetLinkOnce() {
  if (m_linkReset) return;
  m_linkReset = true;
  if (m_resetLink) m_resetLink();
}

void CKZxDirectPlayFrm::DestroyWindow() {
  ResetLinkOnce();
  ui::MdiFrame::CloseWindow();
}

void CKZxDirectPlayFrm::closeEvent(QCloseEvent* event) {
  ResetLinkOnce();
  ui::MdiFrame::closeEvent(event);
}

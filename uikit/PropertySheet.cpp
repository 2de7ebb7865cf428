/*
 * A tabbed dialog whose tab bar drives a stacked widget of pages. Before a page is left, applied
 * or closed, the sheet asks it through its callbacks. If the current page refuses in OnKillActive,
 * the bar snaps back, and m_reverting stops that snap-back from re-entering the handler. Only
 * pages that were ever activated get OnApply and OnOk, while every page gets OnCancel. An
 * application-wide event filter swallows Return and Enter inside the sheet.
 */
#include "uikit/PropertySheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "uikit/UiText.h"

namespace ui {

PropertySheet::PropertySheet(const QString& caption, QWidget* parent)
    : QDialog(parent),
      m_tabs(new QTabBar(this)),
      m_stack(new QStackedWidget(this)),
      m_ok(new QPushButton(T("T.ok"), this)),
      m_cancel(new QPushButton(T("T.cancel"), this)),
      m_apply(new QPushButton(T("T.apply"), this)) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs);
  layout->addWidget(m_stack);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {m_ok, m_cancel, m_apply}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { OnTabChanged(i); });
  connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
  // Return and Enter neither press a button nor close the sheet, on the sheet or any page.
  qApp->installEventFilter(this);
}

// Removes the application-wide filter that the constructor installed, so no key event reaches a
// destroyed sheet.
PropertySheet::~PropertySheet() { qApp->removeEventFilter(this); }

void PropertySheet::AddPage(PropertyPage* page, const QString& title) {
  m_pages.push_back(page);
  m_shown.push_back(false);
  m_stack->addWidget(page);
  m_tabs->addTab(title);  // the first tab fires currentChanged, which activates it
}

int PropertySheet::ActiveIndex() const { return m_current; }

void PropertySheet::Activate(int index) {
  m_current = index;
  m_stack->setCurrentIndex(index);
  m_shown[static_cast<size_t>(index)] = true;
  m_pages[static_cast<size_t>(index)]->OnSetActive();
}

void PropertySheet::OnTabChanged(int index) {
  if (m_reverting || index < 0) return;
  // On a refusal the bar goes back to the current tab; the guard makes the currentChanged fired by
  // that call return at once instead of asking the page again.
  if (m_current >= 0 && index != m_current && !m_pages[static_cast<size_t>(m_current)]->OnKillActive()) {
    m_reverting = true;
    m_tabs->setCurrentIndex(m_current);
    m_reverting = false;
    return;
  }
  Activate(index);
}

bool PropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) return false;
  if (index == m_current) return true;
  m_tabs->setCurrentIndex(index);
  // Returns false when the current page refused to be left, since OnTabChanged then leaves
  // m_current unchanged.
  return m_current == index;
}

bool PropertySheet::ApplyShown() {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    // Skips pages never shown and pages that accept; the first refusing page ends the loop, and no
    // later page is applied.
    if (!m_shown[i] || m_pages[i]->OnApply()) continue;
    // The refusing page comes to the front without asking the current one again.
    m_reverting = true;
    m_tabs->setCurrentIndex(static_cast<int>(i));
    m_reverting = false;
    Activate(static_cast<int>(i));
    return false;
  }
  return true;
}

void PropertySheet::Ok() {
  // The current page must first agree to be left and every shown page must then apply; a refusal
  // at either step keeps the sheet open and calls no OnOk.
  if (m_current >= 0 && !m_pages[static_cast<size_t>(m_current)]->OnKillActive()) return;
  if (!ApplyShown()) return;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    if (m_shown[i]) m_pages[i]->OnOk();
  }
  accept();
}

void PropertySheet::Cancel() {
  for (PropertyPage* page : m_pages) page->OnCancel();
  QDialog::reject();
}

bool PropertySheet::Apply() {
  if (m_current >= 0 && !m_pages[static_cast<size_t>(m_current)]->OnKillActive()) return false;
  return ApplyShown();
}

bool PropertySheet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* w = qobject_cast<QWidget*>(watched);
    // Only keys aimed at the sheet or at a widget inside it are eaten; Return in other windows
    // passes on.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && w && (w == this || isAncestorOf(w))) {
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ui

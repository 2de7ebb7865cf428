/*
 * Sets a rate, starting at 100, and a target (one of 16 channels, the stream entry or the whole
 * song), and on OK has the document scale velocities with them. The rate arrives by typing or
 * through the spin, whose steps go straight to m_rate. OK reads the edit, clamps the rate, scales,
 * stores the applied pair and refreshes the voice and song windows. Cancel puts the last applied
 * pair back. Return and Enter are steered by which control has focus, and OK is switched off while
 * the rate edit has focus.
 */
#include "app/ui/VelocityChangeDlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/core/ValueEditText.h"
#include "app/ui/RateEdit.h"
#include "platform/host/HostServices.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DataExchange.h"
#include "uikit/TemplateBuilder.h"
#include "uikit/UiText.h"
#include "uikit/UpDownControl.h"
#include "views/SongViewHost.h"

namespace {

using ui::ControlKind;

// Built once on first use and shared by every dialog. The ids listed here are the ones ui::item
// looks up in the constructor; 1 and 2 are the OK and Cancel buttons.
const ui::DialogTemplate& VelocityTemplate() {
  static const ui::DialogTemplate t{CVelocityChangeDlg::kTemplateId,
                                    "T2493.caption",
                                    {
                                        {-1, ControlKind::Label, "T2493.2499", 0, 0},
                                        {CVelocityChangeDlg::kRateEdit, ControlKind::Custom, nullptr, 0, 1},
                                        {CVelocityChangeDlg::kRateSpin, ControlKind::UpDown, nullptr, 0, 2},
                                        {-1, ControlKind::Label, "T2493.2506", 1, 0},
                                        {CVelocityChangeDlg::kChannelCombo, ControlKind::Combo, nullptr, 1, 1, false, 1, 2},
                                        {1, ControlKind::Button, "T.ok", 2, 1},
                                        {2, ControlKind::Button, "T.cancel", 2, 2},
                                    }};
  return t;
}

}  // namespace

CVelocityChangeDlg::CVelocityChangeDlg(ISongViewHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
  setObjectName(QString::fromLatin1(kClassName));
  // The callback makes a CRateEdit only for the rate edit's id and returns null for every other
  // id.
  ui::TemplateBuilder::Build(this, VelocityTemplate(), [](const ui::ControlSpec& spec, QWidget* p) -> QWidget* {
    return spec.id == kRateEdit ? new CRateEdit(p) : nullptr;
  });
  m_rateEdit = ui::item<CRateEdit>(this, kRateEdit);
  m_channelList = ui::item<QComboBox>(this, kChannelCombo);
  m_ok = ui::item<QPushButton>(this, 1);
  // The default button still never gets Return or Enter by itself, because keyPressEvent sends
  // both keys to OnEnter first.
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(ui::item<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(m_rateEdit, &QLineEdit::textChanged, this, [this] { OnChangeRate(); });
  connect(m_channelList, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeChannel(); });
  auto* spin = ui::item<ui::UpDownControl>(this, kRateSpin);
  // The spin holds no value of its own: both arrows stay live and each step goes to the rate.
  spin->setRange(-1, 1);
  spin->setValue(0);
  // Setting refuse keeps the spin at 0 inside its -1..1 range, so it can never reach an end and
  // stop one arrow.
  spin->SetDeltaPos([this](int, int delta, bool& refuse) {
    refuse = true;
    OnDeltaposSpin(delta);
  });
  // Lets eventFilter see the edit's focus changes, which switch OK off and on.
  m_rateEdit->installEventFilter(this);
  // Must run before ResetValues, because ShowValues looks up m_allIndex and m_stmIndex, and only
  // this call sets them.
  SetChannelMode(0);
  ResetValues();
}

void CVelocityChangeDlg::ResetValues() {
  m_rate = 100;
  m_channel = kAll;
  m_appliedChannel = kAll;
  m_appliedRate = 100;
  m_listMode = 0;
  ShowValues();
}

// Fills indices 0-15 with channels 1-16, then the stream entry unless the mode is 2, then the
// whole-song entry. Mode 0 gives 18 items with the stream entry at 16 and the whole song at 17.
// Mode 2 gives 17 items, stream index -1 and the whole song at 16. The blocker keeps clear() and
// addItem from calling OnSelchangeChannel, which would overwrite m_channel.
void CVelocityChangeDlg::SetChannelMode(int mode) {
  m_listMode = static_cast<uint8_t>(mode);
  const QSignalBlocker block(m_channelList);
  m_channelList->clear();
  for (int i = 1; i <= 16; ++i) m_channelList->addItem(QString::asprintf("%3d", i));
  m_stmIndex = -1;
  if (m_listMode != 2) {
    m_stmIndex = m_channelList->count();
    m_channelList->addItem(ui::T("T2493.stm"));
  }
  m_allIndex = m_channelList->count();
  m_channelList->addItem(ui::T("T2493.all"));
  // A choice the new list cannot show falls back to the whole song.
  if (IndexOfChannel(m_channel) < 0) m_channel = kAll;
  m_channelList->setCurrentIndex(IndexOfChannel(m_channel));
}

// Channels 0-15 map to the same index. kStreamPcm maps to m_stmIndex, which is -1 in mode 2, and
// kAll maps to m_allIndex. Any other value gives -1.
int CVelocityChangeDlg::IndexOfChannel(uint8_t channel) const {
  if (channel < 16) return channel < m_channelList->count() ? channel : -1;
  if (channel == kStreamPcm) return m_stmIndex;
  if (channel == kAll) return m_allIndex;
  return -1;
}

// The blockers stop the write-back from running OnChangeRate and OnSelchangeChannel, so those two
// handlers see only changes the user makes.
void CVelocityChangeDlg::ShowValues() {
  {
    const QSignalBlocker block(m_rateEdit);
    m_rateEdit->SetValue(m_rate);
  }
  const QSignalBlocker block(m_channelList);
  m_channelList->setCurrentIndex(IndexOfChannel(m_channel));
}

// Empty text keeps the last rate, so clearing the edit to retype does not change m_rate. No
// clamping is done here; OnEnter and OnOK clamp.
void CVelocityChangeDlg::OnChangeRate() {
  const QString text = m_rateEdit->text();
  if (!text.isEmpty()) m_rate = value_edit::ReadValueText(text.toStdString());
}

// Does the reverse of IndexOfChannel. No selection (-1) counts as the whole song.
void CVelocityChangeDlg::OnSelchangeChannel() {
  const int index = m_channelList->currentIndex();
  if (index < 0 || index == m_allIndex) {
    m_channel = kAll;
  } else if (index == m_stmIndex) {
    m_channel = kStreamPcm;
  } else {
    m_channel = static_cast<uint8_t>(index);
  }
}

// A rate outside kRateMin..kRateMax moves in neither direction, because both branches need it in
// range. A typed rate below kRateMin stays put until Enter or OK clamps it.
void CVelocityChangeDlg::OnDeltaposSpin(int delta) {
  if (delta > 0 && m_rate >= kRateMin && m_rate < kRateMax) {
    ++m_rate;
  } else if (delta < 0 && m_rate > kRateMin && m_rate <= kRateMax) {
    --m_rate;
  }
  ShowValues();
}

// If DataExchange cannot read the edit, the method returns with the dialog still open and nothing
// applied. The channel is read again from the list before scaling. With no document nothing is
// scaled, but the pair is still stored as applied and the dialog hides.
void CVelocityChangeDlg::OnOK() {
  ui::DataExchange dx(this, ui::DataExchange::Direction::FromControls, m_presenter);
  int rate = m_rate;
  if (!dx.IntValue(kRateEdit, rate)) return;
  OnSelchangeChannel();
  m_rate = std::clamp(rate, kRateMin, kRateMax);
  if (CKZ1Doc* doc = m_host.Document()) doc->ScaleVelocities(m_channel, m_rate);
  ShowValues();
  m_appliedRate = m_rate;
  m_appliedChannel = m_channel;
  platform::ui().UpdateVoiceWindows();
  m_host.UpdateSongWindows();
  hide();
}

// Puts back the pair stored by the last OK, or the reset values if OK was never pressed.
void CVelocityChangeDlg::OnCancel() {
  m_rate = m_appliedRate;
  m_channel = m_appliedChannel;
  ShowValues();
  hide();
}

// Return in the rate edit clamps the rate and moves on instead of applying. Because focus is still
// in the edit, OK must be switched on by hand here. Return on any control not named here, Cancel
// included, cancels.
void CVelocityChangeDlg::OnEnter() {
  QWidget* focus = focusWidget();
  if (focus == m_ok) {
    OnOK();
  } else if (focus == m_rateEdit) {
    m_rate = std::clamp(m_rate, kRateMin, kRateMax);
    ShowValues();
    m_ok->setEnabled(true);
    focusNextChild();
  } else if (focus == m_channelList) {
    focusNextChild();
  } else {
    OnCancel();
  }
}

void CVelocityChangeDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnEnter();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Only watches the edit's focus; the event is always passed on to the base filter.
bool CVelocityChangeDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_rateEdit) {
    // OK waits while a rate is being typed; leaving the edit any way brings it back, so OK
    // is never left off once the edit is no longer in use.
    if (event->type() == QEvent::FocusIn) m_ok->setEnabled(false);
    if (event->type() == QEvent::FocusOut) m_ok->setEnabled(true);
  }
  return QDialog::eventFilter(watched, event);
}

/*
 * Runs the transpose dialog, which transposes one channel or every channel by a chosen number of
 * semitones between a from and a to position. The shift list is filled once at construction, and
 * the channel list on first show from the document's channel count. On OK the range is checked and
 * ShiftOf turns the shift text back into semitones. ReadFields then applies the transposition to
 * the document and refreshes the song windows before the dialog closes.
 */
#include "views/TransposeDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <cstdlib>

#include "platform/host/HostServices.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DataExchange.h"
#include "uikit/TemplateBuilder.h"
#include "uikit/UiText.h"
#include "views/SongWindowHost.h"

namespace {

using ui::ControlKind;

constexpr int kMsgToAfterFrom = 7076;

// The shift list: the octave and no-shift entries are string-table keys, the others numbers.
const char* const kShifts[29] = {"T2007.up3", "T2007.up2", "T2007.up1", "+11", "+10", "+9", "+8", "+7",
                                 "+6", "+5", "+4", "+3", "+2", "+1", "T2007.noShift", "-1", "-2", "-3", "-4", "-5",
                                 "-6", "-7", "-8", "-9", "-10", "-11", "T2007.down1", "T2007.down2",
                                 "T2007.down3"};

// Number entries start with '+' or '-', so a leading 'T' marks a string-table key.
QString ShiftText(const char* entry) { return entry[0] == 'T' ? ui::T(entry) : QString::fromLatin1(entry); }
// This is the position of the no-shift entry in kShifts, selected on every init. It must follow
// that entry if the list changes.
constexpr int kNoShiftIndex = 14;

const ui::DialogTemplate& TransposeTemplate() {
  static const ui::DialogTemplate t{2007,
                                    "T2007.caption",
                                    {
                                        {-1, ControlKind::Label, "T2007.channel", 0, 0},
                                        {1930, ControlKind::Combo, nullptr, 0, 1, false, 1, 2},
                                        {-1, ControlKind::Label, "T2007.value", 0, 3},
                                        {1931, ControlKind::Combo, nullptr, 0, 4, false, 1, 3},
                                        {-1, ControlKind::Label, "T2007.from", 1, 0},
                                        {1404, ControlKind::Edit, nullptr, 1, 1},
                                        {1407, ControlKind::UpDown, nullptr, 1, 2},
                                        {1405, ControlKind::Edit, nullptr, 1, 3},
                                        {1408, ControlKind::UpDown, nullptr, 1, 4},
                                        {1406, ControlKind::Edit, nullptr, 1, 5},
                                        {1409, ControlKind::UpDown, nullptr, 1, 6},
                                        {-1, ControlKind::Label, "T2007.to", 2, 0},
                                        {1413, ControlKind::Edit, nullptr, 2, 1},
                                        {1410, ControlKind::UpDown, nullptr, 2, 2},
                                        {1414, ControlKind::Edit, nullptr, 2, 3},
                                        {1411, ControlKind::UpDown, nullptr, 2, 4},
                                        {1415, ControlKind::Edit, nullptr, 2, 5},
                                        {1412, ControlKind::UpDown, nullptr, 2, 6},
                                        {1, ControlKind::Button, "T2007.ok", 3, 4, false, 1, 2},
                                        {2, ControlKind::Button, "T2007.cancel", 3, 6},
                                    }};
  return t;
}

}  // namespace

CTransposeDlg::CTransposeDlg(ISongWindowHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
  ui::TemplateBuilder::Build(this, TransposeTemplate());
  auto* shift = ui::item<QComboBox>(this, kShift);
  for (const char* entry : kShifts) shift->addItem(ShiftText(entry));
  auto* ok = ui::item<QPushButton>(this, 1);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(ui::item<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { reject(); });
  m_from.Attach(this);
  m_to.Attach(this);
}

void CTransposeDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_initDone) OnInitDialog();
}

void CTransposeDlg::OnInitDialog() {
  m_initDone = true;
  m_from.Reset();
  m_to.Reset();
  auto* channel = ui::item<QComboBox>(this, kChannel);
  channel->clear();
  const CKZ1Doc* doc = m_host.Document();
  const int count = doc ? doc->GetChannelCount() : 0;
  for (int k = 1; k <= count; ++k) channel->addItem(QString::number(k));
  channel->addItem(ui::T("T2007.all"));
  // Index 0 is the first channel, not the all entry that ends the list.
  channel->setCurrentIndex(0);
  ui::item<QComboBox>(this, kShift)->setCurrentIndex(kNoShiftIndex);
  // OK is enabled only when IsDeviceIdle returns exactly 1.
  ui::item<QPushButton>(this, 1)->setEnabled(m_host.IsDeviceIdle() == 1);
  DoDataExchange(false);
}

bool CTransposeDlg::DoDataExchange(bool save) {
  ui::DataExchange dx(this, save ? ui::DataExchange::Direction::FromControls : ui::DataExchange::Direction::ToControls,
                      m_presenter);
  m_from.Exchange(dx);
  m_to.Exchange(dx);
  return dx.Ok();
}

int CTransposeDlg::ShiftOf(const QString& text) {
  static const std::pair<const char*, int> kOctaves[] = {{"T2007.up3", 36},    {"T2007.up2", 24},
                                                          {"T2007.up1", 12},    {"T2007.down1", -12},
                                                          {"T2007.down2", -24}, {"T2007.down3", -36}};
  // Octave entries are matched by their translated text at 12 semitones per octave, so up2 gives
  // 24 and down3 gives -36.
  for (auto [key, semitones] : kOctaves)
    if (text == ui::T(key)) return semitones;
  // Other entries go to atoi, so "+7" gives 7 and "-11" gives -11. For text that does not begin
  // with a sign or digit, atoi gives 0.
  return std::atoi(text.toLatin1().constData());
}

void CTransposeDlg::OnOK() {
  if (!m_initDone) OnInitDialog();
  if (!DoDataExchange(true)) return;
  // A to position equal to from is rejected too. The message is shown, focus moves to kToMeasure
  // and the dialog stays open.
  if (m_to.Tick() <= m_from.Tick()) {
    platform::ShowMessage(kMsgToAfterFrom);
    if (QWidget* to = ui::item<QWidget>(this, kToMeasure)) to->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The transposition happens here, before the dialog closes. A zero result beeps and leaves it
  // open.
  if (ReadFields(ShiftOf(ui::item<QComboBox>(this, kShift)->currentText()))) {
    QDialog::accept();
  } else {
    platform::messages().Beep();
  }
}

int CTransposeDlg::ReadFields(int semitones) {
  auto* combo = ui::item<QComboBox>(this, kChannel);
  // The all entry is recognised by its text and gives -1. Any other index is the zero-based
  // channel, so index 2 is the third.
  const int channel = combo->currentText() == ui::T("T2007.all") ? -1 : combo->currentIndex();
  CKZ1Doc* doc = m_host.Document();
  if (!doc) return 0;
  const int result = doc->TransposeChannel(channel, semitones, m_from.Tick(), m_to.Tick());
  // With no document 0 is returned above, so OnOK beeps. The windows are redrawn only after a
  // nonzero result.
  if (result) m_host.UpdateSongWindows();
  return result;
}

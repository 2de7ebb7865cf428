/*
 * A base for the pages of a voice-edit sheet. It builds each page's controls from a control
 * template whose factory supplies owner-drawn lists, a tab bar and repeat buttons, and it keeps
 * the page's slider rows so buttons and sliders can be handled generically. It shares three
 * audition values (master volume, velocity, gate time) with caller-owned bytes and sends them
 * through the sheet. It also fills the voice-address lists, where picking a row replaces both the
 * reference and working voice. Init must come first; the page opens on its first activation once
 * the sheet is running.
 */
#include "voice/ui/VoiceEditPage.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

#include "platform/host/HostServices.h"
#include "song/VoiceBank.h"
#include "song/VoiceItem.h"
#include "song/VoiceLibrary.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DialogUnits.h"
#include "uikit/OwnerDrawCombo.h"
#include "uikit/TemplateBuilder.h"
#include "uikit/UiText.h"
#include "voice/VoiceEditRules.h"
#include "voice/ui/KZxVoiceEditDlg.h"
#include "voice/ui/PianoImageCtrl.h"
#include "voice/ui/RepeatButton.h"

namespace {

// Ids that the factory builds as owner-drawn lists instead of default controls.
bool IsListId(int id) {
  return id == CVoiceEditPageBase::kBankMsbList || id == CVoiceEditPageBase::kBankLsbList ||
         id == CVoiceEditPageBase::kPchList || id == CVoiceEditPageBase::kVoiceNoList ||
         id == CVoiceEditPageBase::kNoteList || id == 1690;
}

QString KindText(const CVoiceItem& v) {
  // "P" for a PCM voice, otherwise "F" plus the operator count, for example "F4".
  return v.IsPcm() ? QStringLiteral("P") : QStringLiteral("F%1").arg(v.GetOperatorCount());
}

/// "user" for a bank the user may edit, else "preset".
QString BankKindText(bool editable) { return ui::T(editable ? "vedit.user" : "vedit.preset"); }

// Builds a throwaway item carrying only this address and asks whether it is user-editable. Each
// value is cast to uint8_t.
bool EditableAddress(int msb, int lsb, int program) {
  CVoiceItem probe;
  probe.SetBankMsb(static_cast<uint8_t>(msb));
  probe.SetBankLsb(static_cast<uint8_t>(lsb));
  probe.SetProgram(static_cast<uint8_t>(program));
  return probe.IsUserEditable();
}

// A null list is ignored. Signals are blocked during the refill. A selection outside the rows
// becomes -1 (no selection); for example, an MSB of 0 gives 0-124 = -124.
void SetList(COwnerDrawCombo* list, const std::vector<std::vector<QString>>& rows, int selection) {
  if (!list) return;
  const QSignalBlocker block(list);
  list->ResetContent();
  for (const auto& row : rows) list->AddRow(row);
  list->setCurrentIndex(selection >= 0 && selection < list->count() ? selection : -1);
}

}  // namespace

CVoiceEditPageBase::CVoiceEditPageBase(CKZxVoiceEditDlg* sheet) : ui::PropertyPage(sheet), m_sheet(sheet) {}

CVoiceEditPageBase::~CVoiceEditPageBase() = default;

// The pointers are kept, not copied. The three audition pointers may be null, and every use checks
// them.
void CVoiceEditPageBase::Init(CVoiceItem* reference, CVoiceItem* working, int editSource, int editable, uint8_t* mv,
                              uint8_t* velocity, uint8_t* gt) {
  m_reference = reference;
  m_working = working;
  m_editSource = editSource;
  m_editable = editable;
  m_mv = mv;
  m_velocity = velocity;
  m_gt = gt;
}

void CVoiceEditPageBase::OnSetActive() {
  // The sheet activates its first page as it is built; the page opens with the sheet's run.
  if (!m_sheet->IsRunning() || !m_working) return;
  // Open runs only on the first activation; Activate runs on every one.
  if (!m_opened) {
    m_opened = true;
    Open();
  }
  Activate();
}

// A page that never opened can always be left; otherwise Deactivate decides.
bool CVoiceEditPageBase::OnKillActive() { return !m_opened || Deactivate(); }

// Each spec is id, kind, text key, row and column; lists span three columns. The derived page
// supplies the id of the edit in row 2, column 9.
std::vector<ui::ControlSpec> CVoiceEditPageBase::HeadControls(int songVoiceNo) {
  using ui::ControlKind;
  return {
      {0, ControlKind::Label, "vedit.bankMsb", 0, 0},   {kBankMsbList, ControlKind::Combo, nullptr, 0, 1, false, 1, 3},
      {kBankMsbEdit, ControlKind::Edit, nullptr, 0, 4},
      {0, ControlKind::Label, "vedit.bankLsb", 0, 5},   {kBankLsbList, ControlKind::Combo, nullptr, 0, 6, false, 1, 3},
      {kBankLsbEdit, ControlKind::Edit, nullptr, 0, 9},
      {0, ControlKind::Label, "vedit.pch", 1, 0},        {kPchList, ControlKind::Combo, nullptr, 1, 1, false, 1, 3},
      {kPchEdit, ControlKind::Edit, nullptr, 1, 4},
      {0, ControlKind::Label, "vedit.voiceNo", 1, 5},   {kVoiceNoList, ControlKind::Combo, nullptr, 1, 6, false, 1, 3},
      {kVoiceNoEdit, ControlKind::Edit, nullptr, 1, 9},
      {0, ControlKind::Label, "vedit.note", 2, 0},       {kNoteList, ControlKind::Combo, nullptr, 2, 1, false, 1, 3},
      {kNoteEdit, ControlKind::Edit, nullptr, 2, 4},
      {0, ControlKind::Label, "vedit.name", 2, 5}, {kNameEdit, ControlKind::Edit, nullptr, 2, 6, false, 1, 3},
      {songVoiceNo, ControlKind::Edit, nullptr, 2, 9},
  };
}

// Five cells from column to column+4: label, "<" button, slider, ">" button and edit. The factory
// turns the Custom cells into repeat buttons labelled with their text.
void CVoiceEditPageBase::AppendRow(std::vector<ui::ControlSpec>& c, const char* label, int labelId, const SliderRow& r,
                                   int row, int column) {
  c.push_back({labelId, ui::ControlKind::Label, label, row, column});
  c.push_back({r.down, ui::ControlKind::Custom, "<", row, column + 1});
  c.push_back({r.slider, ui::ControlKind::Slider, nullptr, row, column + 2});
  c.push_back({r.up, ui::ControlKind::Custom, ">", row, column + 3});
  c.push_back({r.edit, ui::ControlKind::Edit, nullptr, row, column + 4});
}

void CVoiceEditPageBase::BuildTemplate(const ui::DialogTemplate& tmpl, const std::vector<SliderRow>& rows) {
  // Rows are stored first because the button and slider handlers look them up.
  m_rows = rows;
  auto* outer = new QVBoxLayout(this);
  auto* body = new QWidget(this);
  outer->addWidget(body);
  auto factory = [this](const ui::ControlSpec& spec, QWidget* parent) -> QWidget* {
    if (IsListId(spec.id)) return new COwnerDrawCombo(parent);
    if (spec.id == 1591) {
      // Every operator tab shows its name whole.
      auto* tabs = new QTabBar(parent);
      tabs->setUsesScrollButtons(false);
      tabs->setElideMode(Qt::ElideNone);
      return tabs;
    }
    // Returning nullptr lets the builder make its default control for the spec.
    if (spec.kind != ui::ControlKind::Custom) return nullptr;
    // The spec's text key is used as the literal button text, "<" or ">".
    auto* button = new CRepeatButton(spec.id, QString::fromUtf8(spec.labelKey ? spec.labelKey : ""), parent);
    button->setFixedWidth(20);
    button->SetStepHandler([this](int id) { OnRepeatStep(id); });
    return button;
  };
  ui::TemplateBuilder::Build(body, tmpl, factory);
  // m_grid stays null if the builder's layout is not a grid.
  m_grid = qobject_cast<QGridLayout*>(body->layout());
  // Rows close together: the sheet must fit a small screen.
  if (m_grid) m_grid->setVerticalSpacing(2);
  m_keyboard = new CPianoImageCtrl(this);
  m_keyboard->setFixedHeight(61);
  m_keyboard->SetKeyDownHandler([this](int note) { OnKeyDown(note); });
  outer->addWidget(m_keyboard);
  for (const SliderRow& r : m_rows) {
    if (QLineEdit* e = Edit(r.edit)) e->setReadOnly(true);
    if (QSlider* s = Slider(r.slider)) {
      s->setMinimumWidth(ui::DialogUnits(s).X(40));
      // SetSlider blocks signals, so only user moves reach OnHScroll here; OnRepeatStep calls it
      // directly.
      connect(s, &QSlider::valueChanged, this, [this, id = r.slider] { OnHScroll(id); });
    }
  }
  for (int id : {kBankMsbEdit, kBankLsbEdit, kPchEdit, kVoiceNoEdit, kNoteEdit}) {
    if (QLineEdit* e = Edit(id)) e->setReadOnly(true);
  }
  for (int id : {kBankMsbList, kBankLsbList, kPchList, kVoiceNoList, kNoteList}) {
    if (COwnerDrawCombo* list = List(id)) {
      // Bank lists show two columns (number and kind); the others show three (number, kind and
      // name).
      list->SetColumns(id == kBankMsbList || id == kBankLsbList ? 2 : 3, 0, 1);
      // activated fires only on a user pick. When PickVoice refuses, nothing changes.
      connect(list, &QComboBox::activated, this, [this, id] {
        CVoiceItem taken;
        if (PickVoice(id, taken)) {
          // Both copies become the picked voice; changes to the previous one are dropped.
          *m_working = taken;
          *m_reference = taken;
          m_editable = taken.IsUserEditable() ? 1 : 0;
          ResetForPickedVoice();
          // Set while the sheet chooses the page for the new voice. When that call returns 0, this
          // page reloads the voice and lists itself.
          m_voiceSwitch = true;
          if (m_sheet->SelectPageForVoice() == 0) {
            Load();
            FillLists();
          }
          m_voiceSwitch = false;
        }
      });
    }
  }
  if (COwnerDrawCombo* l = List(kBankMsbList)) l->SetColumnWidths({25, 50});
  if (COwnerDrawCombo* l = List(kBankLsbList)) l->SetColumnWidths({25, 100});
  for (int id : {kPchList, kVoiceNoList, kNoteList}) {
    if (COwnerDrawCombo* l = List(id)) l->SetColumnWidths({25, 180, 35});
  }
  // The name is limited to 16 characters.
  if (QLineEdit* name = Edit(kNameEdit)) name->setMaxLength(16);
}

QSlider* CVoiceEditPageBase::Slider(int id) const { return Item<QSlider>(id); }
QLineEdit* CVoiceEditPageBase::Edit(int id) const { return Item<QLineEdit>(id); }
QCheckBox* CVoiceEditPageBase::Check(int id) const { return Item<QCheckBox>(id); }
COwnerDrawCombo* CVoiceEditPageBase::List(int id) const { return Item<COwnerDrawCombo>(id); }
CRepeatButton* CVoiceEditPageBase::Button(int id) const { return Item<CRepeatButton>(id); }

// Linear search; returns null for an id that is not a row's slider.
const CVoiceEditPageBase::SliderRow* CVoiceEditPageBase::RowOfSlider(int slider) const {
  for (const SliderRow& r : m_rows)
    if (r.slider == slider) return &r;
  return nullptr;
}

void CVoiceEditPageBase::SetSliderRanges() {
  for (const SliderRow& r : m_rows) {
    if (QSlider* s = Slider(r.slider)) {
      // Blocked so that clamping the old value into the new range does not call OnHScroll.
      const QSignalBlocker block(s);
      s->setRange(r.min, r.max);
    }
  }
}

void CVoiceEditPageBase::SetSlider(int id, int value) {
  if (QSlider* s = Slider(id)) {
    // Blocked, so values set in code never reach OnHScroll.
    const QSignalBlocker block(s);
    s->setValue(value);
  }
}

int CVoiceEditPageBase::SliderValue(int id) const {
  const QSlider* s = Slider(id);
  // A missing slider reads as 0.
  return s ? s->value() : 0;
}

void CVoiceEditPageBase::SetText(int id, const QString& text) {
  if (QLineEdit* e = Edit(id)) {
    const QSignalBlocker block(e);
    e->setText(text);
  }
}

void CVoiceEditPageBase::SetChecked(int id, bool checked) {
  if (auto* b = Item<QAbstractButton>(id)) {
    const QSignalBlocker block(b);
    b->setChecked(checked);
  }
}

bool CVoiceEditPageBase::IsChecked(int id) const {
  const auto* b = Item<QAbstractButton>(id);
  return b && b->isChecked();
}

void CVoiceEditPageBase::EnableControl(int id, bool enable) {
  if (auto* w = Item<QWidget>(id)) w->setEnabled(enable);
}

void CVoiceEditPageBase::EnableRow(const SliderRow& r, bool enable) {
  // Only the slider and its buttons; the read-only edit and the label stay as they are.
  for (int id : {r.slider, r.down, r.up}) EnableControl(id, enable);
}

void CVoiceEditPageBase::ShowRow(const SliderRow& r, int labelId, bool show) {
  for (int id : {r.slider, r.edit, r.down, r.up, labelId}) {
    if (auto* w = Item<QWidget>(id)) w->setVisible(show);
  }
}

// Finds the row that owns the button and steps its slider by one. A disabled slider or a step past
// the range is ignored; for example, "<" at the minimum does nothing. The slider is set silently,
// then OnHScroll is called once.
void CVoiceEditPageBase::OnRepeatStep(int buttonId) {
  for (const SliderRow& r : m_rows) {
    if (r.down != buttonId && r.up != buttonId) continue;
    QSlider* s = Slider(r.slider);
    if (!s || !s->isEnabled()) return;
    const int value = s->value() + (buttonId == r.up ? 1 : -1);
    if (value < s->minimum() || value > s->maximum()) return;
    SetSlider(r.slider, value);
    OnHScroll(r.slider);
    update();
    return;
  }
}

void CVoiceEditPageBase::OpenAuditionValues(const SliderRow& mv, const SliderRow& vel, const SliderRow& gt) {
  // A null pointer reads as 0. Master volume is sent right away so the audition starts at the
  // shown level.
  m_mvValue = m_mv ? *m_mv : 0;
  m_sheet->SendMasterVolume(m_mvValue);
  m_velocityValue = m_velocity ? *m_velocity : 0;
  m_gtValue = m_gt ? *m_gt : 0;
  SetSlider(mv.slider, m_mvValue);
  SetSlider(vel.slider, m_velocityValue);
  SetSlider(gt.slider, m_gtValue);
  ShowAuditionTexts(mv, vel, gt);
}

void CVoiceEditPageBase::ShowAuditionTexts(const SliderRow& mv, const SliderRow& vel, const SliderRow& gt) {
  SetText(mv.edit, QString::number(m_mvValue));
  SetText(vel.edit, QString::number(m_velocityValue));
  SetText(gt.edit, voiceedit::GateTimeText(m_gtValue));
}

void CVoiceEditPageBase::CopyAuditionValues(const SliderRow& mv, const SliderRow& vel, const SliderRow& gt) {
  // Reads all three sliders and writes them back to the caller's bytes, truncated to uint8_t.
  m_mvValue = SliderValue(mv.slider);
  m_velocityValue = SliderValue(vel.slider);
  m_gtValue = SliderValue(gt.slider);
  if (m_mv) *m_mv = static_cast<uint8_t>(m_mvValue);
  if (m_velocity) *m_velocity = static_cast<uint8_t>(m_velocityValue);
  if (m_gt) *m_gt = static_cast<uint8_t>(m_gtValue);
}

// Returns true when id belongs to one of the three audition rows. Either the volume or the
// velocity slider refreshes both values, but only the volume slider sends master volume. false
// tells the caller the slider is its own.
bool CVoiceEditPageBase::HandleAuditionSlider(int id, const SliderRow& mv, const SliderRow& vel, const SliderRow& gt) {
  if (id == mv.slider || id == vel.slider) {
    m_mvValue = SliderValue(mv.slider);
    m_velocityValue = SliderValue(vel.slider);
    if (m_mv) *m_mv = static_cast<uint8_t>(m_mvValue);
    if (m_velocity) *m_velocity = static_cast<uint8_t>(m_velocityValue);
    ShowAuditionTexts(mv, vel, gt);
    if (id == mv.slider) m_sheet->SendMasterVolume(m_mvValue);
    return true;
  }
  if (id == gt.slider) {
    m_gtValue = SliderValue(gt.slider);
    if (m_gt) *m_gt = static_cast<uint8_t>(m_gtValue);
    SetText(gt.edit, voiceedit::GateTimeText(m_gtValue));
    return true;
  }
  return false;
}

void CVoiceEditPageBase::StoreEditorValues() { m_sheet->StoreEditorValues(m_mvValue, m_velocityValue, m_gtValue); }

void CVoiceEditPageBase::UpdateMarkedKey() {
  if (!m_keyboard || !m_working) return;
  // 125 is the MSB the bank list shows as drum. The working note is marked, with 0 when the drum
  // key assign box is checked and 1 otherwise.
  if (m_working->GetBankMsb() == 125) {
    m_keyboard->SetMarkedKey(m_working->GetNote(), IsChecked(kDrumKeyAssign) ? 0 : 1);
  } else {
    m_keyboard->SetMarkedKey(CPianoImageCtrl::kNone, 0);
  }
}

// Rebuilds every address list from the working voice. The MSB list selects msb-124. A drum voice
// gets one LSB row, ten programs and notes 13..91; other voices get LSBs 0..9 tagged user or
// preset by program 0, and 128 programs from the library. Programs are shown plus the origin
// setting, so with origin 1, program 0 reads "1". Finally the audition voice is sent on channel 0.
void CVoiceEditPageBase::FillVoiceLists(const CVoiceItem& auditionVoice) {
  const CVoiceItem& v = *m_working;
  const int msb = v.GetBankMsb();
  const int lsb = v.GetBankLsb();
  const bool drum = v.IsDrum();
  CVoiceLibrary* library = platform::registry().voiceLibrary;
  auto libraryVoice = [library](int m, int l, int p, int note) -> const CVoiceItem* {
    if (!library) return nullptr;
    return note >= 0 ? library->GetVoiceBank().FindVoice(m, l, p, note) : library->GetVoiceBank().FindByProgram(m, l, p);
  };
  SetList(List(kBankMsbList), {{"124", ui::T("vedit.normal")}, {"125", ui::T("vedit.drum")}}, msb - 124);
  std::vector<std::vector<QString>> rows;
  if (drum) {
    rows.push_back({"0", ui::T("vedit.default")});
  } else {
    for (int l = 0; l < 10; ++l) rows.push_back({QString::number(l), BankKindText(EditableAddress(msb, l, 0))});
  }
  SetList(List(kBankLsbList), rows, lsb);
  rows.clear();
  const int origin = platform::settings().GetOriginPch();
  if (drum) {
    for (int p = 0; p < 10; ++p) rows.push_back({QString::number(p + origin), BankKindText(EditableAddress(msb, lsb, p)), {}});
  } else {
    for (int p = 0; p < 128; ++p) {
      const CVoiceItem* lv = libraryVoice(msb, lsb, p, -1);
      rows.push_back({QString::number(p + origin), lv ? KindText(*lv) : QString(), lv ? QString::fromLocal8Bit(lv->GetName()) : QString()});
    }
  }
  SetList(List(kPchList), rows, v.GetProgram());
  rows.clear();
  CKZ1Doc* doc = platform::registry().document;
  // Voice numbers come from the document only for edit source 2, stopping at the first item whose
  // MSB is 255.
  if (doc && m_editSource == 2) {
    for (int i = 0; i < doc->GetVoiceItemCount(); ++i) {
      if (doc->GetVoiceBankMsb(i) == 255) break;
      const CVoiceItem& item = *doc->GetVoiceItem(i);
      if (item.IsFixedBank()) rows.push_back({QString::number(i + 1), ui::T("vedit.rom"), {}});
      else rows.push_back({QString::number(i + 1), KindText(item), QString::fromLocal8Bit(item.GetName())});
    }
  } else {
    // Any other source gets one empty row.
    rows.push_back(std::vector<QString>(3));
  }
  SetList(List(kVoiceNoList), rows, v.GetHeaderWord());
  rows.clear();
  if (drum) {
    for (int note = 13; note <= 91; ++note) {
      const CVoiceItem* lv = libraryVoice(msb, lsb, v.GetProgram(), note);
      rows.push_back({QString::number(note), lv ? KindText(*lv) : QString(), lv ? QString::fromLocal8Bit(lv->GetName()) : QString()});
    }
    // Row 0 is note 13, so note 36 selects row 23.
    SetList(List(kNoteList), rows, v.GetNote() - 13);
  } else {
    SetList(List(kNoteList), std::vector<std::vector<QString>>(1, std::vector<QString>(3)), 0);
  }
  SetText(kBankMsbEdit, QString::number(msb));
  SetText(kBankLsbEdit, QString::number(lsb));
  SetText(kPchEdit, QString::number(v.GetProgram() + origin));
  SetText(kVoiceNoEdit, QString::number(v.GetHeaderWord() + 1));
  SetText(kNoteEdit, drum ? QString::number(v.GetNote()) : QString());
  UpdateMarkedKey();
  m_sheet->SendBankSelect(0, msb, lsb);
  m_sheet->SendProgramChange(0, v.GetProgram());
  m_sheet->SendVoice(auditionVoice);
}

// Edit source 1 enables program and note for a drum voice, or LSB and program otherwise; any other
// source enables only the voice-number list. Drum key assign is allowed only for a drum voice, and
// a stale check is cleared so the marked key follows.
void CVoiceEditPageBase::EnableVoiceLists() {
  const bool drum = m_working->IsDrum();
  auto only = [this](std::initializer_list<int> enabled) {
    for (int id : {kBankMsbList, kBankLsbList, kPchList, kVoiceNoList, kNoteList}) {
      EnableControl(id, std::find(enabled.begin(), enabled.end(), id) != enabled.end());
    }
  };
  bool assign = drum;
  if (m_editSource == 1) {
    if (drum) only({kPchList, kNoteList});
    else only({kBankLsbList, kPchList});
  } else {
    only({kVoiceNoList});
  }
  if (!assign && IsChecked(kDrumKeyAssign)) {
    SetChecked(kDrumKeyAssign, false);
    UpdateMarkedKey();
  }
  EnableControl(kDrumKeyAssign, assign);
}

bool CVoiceEditPageBase::PickVoice(int listId, CVoiceItem& taken) {
  // For source 2, only the voice-number list can pick, and the index must fall before the count
  // and not on an item whose MSB is 255.
  if (m_editSource == 2) {
    CKZ1Doc* doc = platform::registry().document;
    const COwnerDrawCombo* list = List(kVoiceNoList);
    if (!doc || !list || listId != kVoiceNoList) return false;
    const int i = list->currentIndex();
    if (i < 0 || i >= doc->GetVoiceItemCount() || doc->GetVoiceBankMsb(i) == 255) return false;
    taken = *doc->GetVoiceItem(i);
    return true;
  }
  CVoiceLibrary* library = platform::registry().voiceLibrary;
  if (!library) return false;
  // A list with no selection counts as row 0.
  auto selection = [this](int id) {
    const COwnerDrawCombo* l = List(id);
    return l ? std::max(0, l->currentIndex()) : 0;
  };
  const int msb = selection(kBankMsbList) + 124;
  const int lsb = selection(kBankLsbList);
  const int program = selection(kPchList);
  // The MSB row plus 124 and the note row plus 13 rebuild the address; for example, MSB row 1 and
  // note row 23 search for note 36 in bank 125.
  const CVoiceItem* found = msb == 125 ? library->GetVoiceBank().FindVoice(msb, lsb, program, selection(kNoteList) + 13)
                                       : library->GetVoiceBank().FindByProgram(msb, lsb, program);
  // Fixed-bank voices are refused along with voices that are not found.
  if (!found || found->IsFixedBank()) return false;
  taken = *found;
  return true;
}

void CVoiceEditPageBase::EnableNameEdit() {
  // The name can be typed only when the voice is editable.
  if (QLineEdit* e = Edit(kNameEdit)) e->setReadOnly(!m_editable);
}

/*
 * Edits one generation-1 voice: a modulator and a carrier with four flags and six or five sliders,
 * four key ranges with M and C multiples and a Basic choice, and 36 test keys that play the voice
 * on a linked board. With m_slot negative it edits the library's voice tables by bank and program,
 * and only odd banks are writable. With m_slot set, it edits the private table m_work, loaded from
 * the document's slot and written back to it. ShowVoice copies a table entry into the controls and
 * StoreVoice writes them back, so switching voice, playing a test key and OK all store first.
 * OnInitDialog must run before the dialog shows; DoModal runs it once.
 */
#include "voice/ui/VoiceEditDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <cstring>

#include "app/core/MainFrame.h"
#include "app/core/TrillotApp.h"
#include "platform/host/HostServices.h"
#include "song/VoiceLibrary.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DataExchange.h"
#include "uikit/OwnerDrawCombo.h"
#include "uikit/UiText.h"
#include "uikit/PictureStore.h"
#include "uikit/UpDownControl.h"
#include "views/VoiceDialogs.h"
#include "voice/ui/VoiceEditPictures.h"

namespace {

// Sent to the main frame when the dialog initialises.
constexpr int kStopCommand = 1391;
// Names start at C#, like every entry of kRangeNames; test key k is labelled kKeyNames[k % 12].
constexpr const char* kKeyNames[12] = {"C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "C"};
constexpr const char* kRangeNames[4] = {"C#2-C5", "C#3-C6", "C#4-C7", "C#5-C8"};

/// The program-wide guard of ShowVoice.
bool g_showing = false;

// Sets the widget's object name from its control id and returns the widget for chaining.
template <typename T>
T* Named(T* w, int id) {
  w->setObjectName(ui::ControlName(id));
  return w;
}

}  // namespace

CVoiceEditDlg::CVoiceEditDlg(CTrillotApp* app, QWidget* parent) : QDialog(parent), m_app(app) {
  setObjectName(QStringLiteral("CVoiceEditDlg"));
  setWindowTitle(ui::T("T2029.caption"));
  Build();
}

CVoiceLibrary* CVoiceEditDlg::Library() const {
  // With an app its library is used; otherwise the registry's, which Entry() allows to be null.
  return m_app ? &m_app->GetVoiceLibrary() : platform::registry().voiceLibrary;
}

// Adds label, slider and value label in three columns from `column`; any slider move rewrites
// every value text through UpdateTexts.
QSlider* CVoiceEditDlg::AddSlider(QGridLayout* grid, int row, int column, int id, int textId, const QString& label,
                                  int lo, int hi) {
  grid->addWidget(new QLabel(label, this), row, column);
  auto* slider = Named(new QSlider(Qt::Horizontal, this), id);
  slider->setRange(lo, hi);
  grid->addWidget(slider, row, column + 1);
  auto* text = Named(new QLabel(this), textId);
  text->setMinimumWidth(60);
  grid->addWidget(text, row, column + 2);
  connect(slider, &QSlider::valueChanged, this, [this] { UpdateTexts(); });
  return slider;
}

void CVoiceEditDlg::Build() {
  auto* top = new QGridLayout(this);
  // Voice choice.
  top->addWidget(new QLabel(ui::T("T2029.voiceNo"), this), 0, 0);
  auto* numberBox = new QHBoxLayout();
  auto* number = Named(new QLineEdit(this), kVoiceNo);
  number->setMaximumWidth(48);
  auto* spin = Named(new ui::UpDownControl(this), kVoiceSpin);
  // Program numbers 0..127; the edit's handler and accept check the same range.
  spin->setRange(0, 127);
  // The arrows sit on the edit's edge.
  numberBox->setSpacing(0);
  numberBox->addWidget(number);
  numberBox->addWidget(spin);
  top->addLayout(numberBox, 0, 1);
  auto* bank = Named(new QComboBox(this), kBank);
  bank->addItems({ui::T("T2029.default"), ui::T("T2029.extended")});
  top->addWidget(bank, 0, 2);
  // Rows hold the program number and name; the activated handler reads the number back from column
  // 0.
  auto* list = Named(new COwnerDrawCombo(this), kProgramList);
  list->SetColumns(2, 0, 1);
  list->SetColumnWidths({25, 125});
  list->SetColumnFormats({COwnerDrawCombo::kFormatRight, 0});
  top->addWidget(list, 0, 3);
  auto* slotNo = Named(new QLineEdit(this), kSlotNo);
  slotNo->setReadOnly(true);
  // Hidden until OnInitDialog shows the slot number in place of the bank and program list.
  slotNo->setVisible(false);
  top->addWidget(slotNo, 0, 4);
  top->addWidget(new QLabel(ui::T("T2029.name"), this), 1, 0);
  top->addWidget(Named(new QLineEdit(this), kName), 1, 1, 1, 3);

  // The two operators.
  const char* checkLabels[4] = {"T2029.vibrato", "T2029.egType", "T2029.sustain", "T2029.wave"};
  const char* sliderLabels[6] = {"voice.AR", "voice.DR", "voice.RR", "voice.SL", "voice.TL", "voice.FL"};
  // Value-label ids in slider order; the carrier has five because it has no FL slider.
  const int textsMod[6] = {2047, 2048, 2054, 2055, 2056, 2049};
  const int textsCar[5] = {2038, 2039, 2044, 2045, 2046};
  // Ranges in slider order AR, DR, RR, SL, TL, FL: AR starts at 1, TL runs to 63 and FL to 7.
  const int ranges[6][2] = {{1, 15}, {0, 15}, {0, 15}, {0, 15}, {0, 63}, {0, 7}};
  for (int which = 0; which < 2; ++which) {
    auto* group = new QGroupBox(ui::T(which == 0 ? "T2029.modulator" : "T2029.carrier"), this);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 4; ++i) {
      auto* box = Named(new QCheckBox(ui::T(checkLabels[i]), group), (which ? kCarChecks : kModChecks)[i]);
      // Flags sit two per row, each spanning a slider row's three columns; sliders start at row 2.
      grid->addWidget(box, 0 + i / 2, (i % 2) * 3, 1, 3);
    }
    const int count = which == 0 ? 6 : 5;
    for (int i = 0; i < count; ++i) {
      auto* slider = AddSlider(grid, 2 + i, 0, (which ? kCarSliders : kModSliders)[i], (which ? textsCar : textsMod)[i],
                               ui::T(sliderLabels[i]), ranges[i][0], ranges[i][1]);
      slider->setParent(group);
    }
    top->addWidget(group, 2, which * 2, 1, 2);
  }

  // Key ranges with their multiples and the Basic range.
  auto* rangeGroup = new QGroupBox(ui::T("T2029.range"), this);
  auto* rangeGrid = new QGridLayout(rangeGroup);
  for (int r = 0; r < 4; ++r) {
    auto* on = Named(new QCheckBox(QString::fromLatin1(kRangeNames[r]), rangeGroup), kFirstRangeBox + r);
    rangeGrid->addWidget(on, r, 0);
    // Turning a range on or off re-evaluates which test keys may play.
    connect(on, &QCheckBox::clicked, this, [this] { UpdateKeys(); });
    // A range's M and C sliders share its row, in columns 1–3 and 4–6; their value labels are 2050
    // + r and 2040 + r.
    AddSlider(rangeGrid, r, 1, kFirstMSlider + r, 2050 + r, ui::T("T2029.m"), 0, 7);
    AddSlider(rangeGrid, r, 4, kFirstCSlider + r, 2040 + r, ui::T("T2029.c"), 0, 7);
    rangeGrid->addWidget(Named(new QRadioButton(QString::fromLatin1(kRangeNames[r]), rangeGroup), kFirstBasicRadio + r),
                         r, 7);
  }
  top->addWidget(rangeGroup, 3, 0, 1, 4);

  // Test keys, note length and the computer keyboard.
  auto* keyGroup = new QGroupBox(ui::T("T2029.test"), this);
  auto* keyGrid = new QGridLayout(keyGroup);
  for (int k = 0; k < 36; ++k) {
    // Three rows of twelve keys, row k / 12; the button's id comes from gen1keys::ButtonOfKey.
    auto* key = Named(new QPushButton(QString::fromLatin1(kKeyNames[k % 12]), keyGroup), gen1keys::ButtonOfKey(k));
    key->setFocusPolicy(Qt::NoFocus);
    key->setMaximumWidth(28);
    keyGrid->addWidget(key, k / 12, k % 12);
    connect(key, &QPushButton::clicked, this, [this, k] { PlayKey(k); });
  }
  // The Length radios show their note pictures (1913..1916), the group its own (1917).
  voiceedit::RegisterNoteLengthPictures();
  const ui::PictureStore& pictures = ui::PictureStore::Instance();
  auto* lengthPicture = Named(new QLabel(keyGroup), kLengthGroupPictureControl);
  lengthPicture->setPixmap(pictures.Pixmap(voiceedit::kLengthGroupPicture));
  keyGrid->addWidget(lengthPicture, 3, 0);
  for (int n = 0; n < 4; ++n) {
    auto* radio = Named(new QRadioButton(keyGroup), kFirstLengthRadio + n);
    radio->setIcon(QIcon(pictures.Pixmap(voiceedit::kNoteLengthPictures[n])));
    radio->setIconSize(QSize(voiceedit::kNoteLengthPictureWidth, voiceedit::kNoteLengthPictureHeight));
    radio->setToolTip(ui::TF("T2029.length", n));
    keyGrid->addWidget(radio, 3, 1 + n * 2, 1, 2);
  }
  auto* kb = Named(new QPushButton(ui::T("T2029.kb"), keyGroup), kKeyboard);
  // A toggle: while it is checked, letter keys play test keys through keyPressEvent.
  kb->setCheckable(true);
  kb->setFocusPolicy(Qt::NoFocus);
  keyGrid->addWidget(kb, 3, 10, 1, 2);
  top->addWidget(keyGroup, 4, 0, 1, 4);

  auto* buttons = new QDialogButtonBox(this);
  // OK and Cancel get ids 1 and 2, matching DoModal's results; EnableEditing and UpdateKeys switch
  // id 1.
  Named(buttons->addButton(ui::T("T2029.ok"), QDialogButtonBox::AcceptRole), 1);
  Named(buttons->addButton(ui::T("T2029.cancel"), QDialogButtonBox::RejectRole), 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons, 5, 0, 1, 4);

  // Switching voices stores the current one first. The spin writes its number into the edit.
  connect(spin, &QSpinBox::valueChanged, number, [number](int v) { number->setText(QString::number(v)); });
  connect(number, &QLineEdit::textChanged, this, [this, spin](const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Text that is not a number in 0..127 is ignored, so a half-typed number switches nothing.
    if (!ok || v < 0 || v > 127) return;
    {
      // Blocked so setting the spin does not write its number back into the edit being typed in.
      const QSignalBlocker block(spin);
      spin->setValue(v);
    }
    // No switch during ShowVoice, whose own setText arrives here, in slot mode, or when the number
    // is already shown.
    if (g_showing || m_slot >= 0 || v == m_program) return;
    SwitchVoice(v, m_bank);
  });
  connect(bank, &QComboBox::currentIndexChanged, this, [this](int b) {
    // Index -1 is ignored. The program list is refilled after the switch because its names come
    // from the new bank's table.
    if (g_showing || m_slot >= 0 || b < 0) return;
    SwitchVoice(m_program, b);
    FillProgramList();
  });
  connect(list, &QComboBox::activated, this, [this, list](int row) {
    if (g_showing || m_slot >= 0) return;
    bool ok = false;
    // The program number comes from the row's first column, not from the row index.
    const int v = list->GetText(row, 0).value_or(QString()).toInt(&ok);
    if (ok) SwitchVoice(v, m_bank);
  });
}

// StoreVoice runs first, so edits to the shown voice are written, where its bank allows, before
// another is read.
void CVoiceEditDlg::SwitchVoice(int program, int bank) {
  StoreVoice();
  ShowVoice(program, bank);
}

void CVoiceEditDlg::FillProgramList() {
  auto* list = Control<COwnerDrawCombo>(kProgramList);
  // Blocked so the refill emits no signals to the choice handlers.
  const QSignalBlocker block(list);
  list->ResetContent();
  // Bank parity picks the table, even banks table 0 and odd ones table 1; in slot mode
  // GetVoiceTable returns m_work whatever the bank.
  CVoiceTable1& table = GetVoiceTable(m_bank & 1);
  for (int p = 0; p < 128; ++p) {
    // A 16-character name has no terminating zero.
    const auto* name = reinterpret_cast<const char*>(table.GetEntry(m_slot >= 0 ? Entry() : p));
    list->AddRow({QString::number(p), QString::fromLatin1(name, static_cast<int>(strnlen(name, 16)))});
  }
  // & 0x7F keeps the index within 0..127.
  list->setCurrentIndex(m_program & 0x7F);
}

CVoiceTable1& CVoiceEditDlg::GetVoiceTable(int bank) {
  // The slot's private table; ShowVoice fills the entry at Entry() from the document.
  if (m_slot >= 0) return m_work;
  return Library()->GetGen1VoiceTable(bank);
}

// The bank's base index plus the program; e.g. base 128 and program 5 give 133. Without a library
// the base is 0.
int CVoiceEditDlg::Entry() const {
  const CVoiceLibrary* library = Library();
  return (library ? library->GetBankBaseIndex(m_bank) : 0) + m_program;
}

// Picks the first note length and octave 1, and disables the test keys without a board link. In
// slot mode it takes bank and program from the document and replaces the choice controls by the
// 1-based slot number.
int CVoiceEditDlg::OnInitDialog() {
  m_built = true;
  Control<QRadioButton>(kFirstLengthRadio)->setChecked(true);
  m_octave = 1;
  if (!m_app || !m_app->HasBoardLink()) {
    for (int k = 0; k < 36; ++k) Control<QPushButton>(gen1keys::ButtonOfKey(k))->setEnabled(false);
  }
  CKZ1Doc* doc = platform::registry().document;
  if (m_slot >= 0 && doc) {
    m_bank = doc->GetVoiceBankMsb(m_slot);
    m_program = doc->GetVoiceProgram(m_slot);
    for (int id : {static_cast<int>(kVoiceNo), static_cast<int>(kVoiceSpin), static_cast<int>(kBank),
                   static_cast<int>(kProgramList)}) {
      Control<QWidget>(id)->setEnabled(false);
    }
    Control<QWidget>(kProgramList)->setVisible(false);
    Control<QWidget>(kBank)->setVisible(false);
    auto* slotNo = Control<QLineEdit>(kSlotNo);
    slotNo->setText(QString::number(m_slot + 1));
    slotNo->setVisible(true);
  }
  // ShowVoice comes before FillProgramList: on the first call the list is empty, so ShowVoice
  // skips the index and FillProgramList sets it.
  ShowVoice(m_program & 0x7F, m_bank);
  FillProgramList();
  if (m_app && m_app->GetMainFrame()) m_app->GetMainFrame()->SendCommand(kStopCommand);
  // Last, so key enabling follows the range boxes ShowVoice just set.
  UpdateKeys();
  return 1;
}

void CVoiceEditDlg::ShowVoice(int program, int bank) {
  // g_showing is shared by every dialog, not kept per dialog. While it is set, nested calls and
  // the choice handlers do nothing, so the setText and setCurrentIndex below cannot re-enter
  // SwitchVoice.
  if (g_showing) return;
  g_showing = true;
  m_program = program & 0x7F;
  m_bank = bank;
  Control<QLineEdit>(kVoiceNo)->setText(QString::number(m_program));
  Control<QComboBox>(kBank)->setCurrentIndex(m_bank & 1);
  auto* list = Control<QComboBox>(kProgramList);
  if (list->count() > m_program) list->setCurrentIndex(m_program);
  CKZ1Doc* doc = platform::registry().document;
  // The slot's 33-byte voice is copied into m_work at Entry() first, so the controls show the
  // document's current voice.
  if (m_slot >= 0 && doc) {
    uint8_t voice[33];
    doc->GetKZ1Voice(m_slot, voice);
    m_work.SetEntry(Entry(), voice);
  }
  ShowFields(Gen1VoiceFields::Read(GetVoiceTable(m_bank & 1), Entry()));
  // Editing is on in slot mode or for an odd bank; even banks are shown but StoreVoice skips them.
  EnableEditing(m_slot >= 0 || (m_bank & 1) != 0);
  g_showing = false;
}

void CVoiceEditDlg::ShowFields(const Gen1VoiceFields& f) {
  Control<QLineEdit>(kName)->setText(QString::fromLatin1(f.name.c_str()));
  for (int which = 0; which < 2; ++which) {
    const Gen1Operator& op = f.op[which];
    const int* checks = which ? kCarChecks : kModChecks;
    const int flags[4] = {op.vib, op.egt, op.sus, op.wave};
    for (int i = 0; i < 4; ++i) Control<QCheckBox>(checks[i])->setChecked(flags[i] != 0);
    const int values[6] = {op.ar, op.dr, op.rr, op.sl, op.tl, op.fl};
    const int* sliders = which ? kCarSliders : kModSliders;
    for (int i = 0; i < (which ? 5 : 6); ++i) Control<QSlider>(sliders[i])->setValue(values[i]);
  }
  for (int r = 0; r < 4; ++r) {
    Control<QCheckBox>(kFirstRangeBox + r)->setChecked(f.rangeOn[r] != 0);
    Control<QSlider>(kFirstMSlider + r)->setValue(f.m[r]);
    Control<QSlider>(kFirstCSlider + r)->setValue(f.c[r]);
  }
  // A negative basic leaves the radios as they were.
  if (f.basic >= 0) Control<QRadioButton>(kFirstBasicRadio + f.basic)->setChecked(true);
  // Called again because sliders whose value did not change emit no valueChanged.
  UpdateTexts();
}

Gen1VoiceFields CVoiceEditDlg::FieldsFromControls() const {
  Gen1VoiceFields f;
  // Latin-1, the same encoding ShowFields reads names in.
  f.name = Control<QLineEdit>(kName)->text().toLatin1().toStdString();
  for (int which = 0; which < 2; ++which) {
    Gen1Operator& op = f.op[which];
    const int* checks = which ? kCarChecks : kModChecks;
    op.vib = Control<QCheckBox>(checks[0])->isChecked();
    op.egt = Control<QCheckBox>(checks[1])->isChecked();
    op.sus = Control<QCheckBox>(checks[2])->isChecked();
    op.wave = Control<QCheckBox>(checks[3])->isChecked();
    const int* sliders = which ? kCarSliders : kModSliders;
    op.ar = Control<QSlider>(sliders[0])->value();
    op.dr = Control<QSlider>(sliders[1])->value();
    op.rr = Control<QSlider>(sliders[2])->value();
    op.sl = Control<QSlider>(sliders[3])->value();
    op.tl = Control<QSlider>(sliders[4])->value();
    // The carrier keeps the FL it has.
    op.fl = which == 0 ? Control<QSlider>(sliders[5])->value() : -1;
  }
  for (int r = 0; r < 4; ++r) {
    f.rangeOn[r] = Control<QCheckBox>(kFirstRangeBox + r)->isChecked();
    f.m[r] = Control<QSlider>(kFirstMSlider + r)->value();
    f.c[r] = Control<QSlider>(kFirstCSlider + r)->value();
    if (Control<QRadioButton>(kFirstBasicRadio + r)->isChecked()) f.basic = r;
  }
  return f;
}

void CVoiceEditDlg::StoreVoice() {
  // Library mode with an even bank is read-only, so nothing is written.
  if (m_slot < 0 && (m_bank & 1) != 1) return;
  // In slot mode a bank of 0 becomes 1 before the write; this also moves Entry() to bank 1's base.
  if (m_slot >= 0 && m_bank == 0) m_bank = 1;
  CVoiceTable1& table = GetVoiceTable(m_bank & 1);
  const int entry = Entry();
  Gen1VoiceFields f = FieldsFromControls();
  // FieldsFromControls marks the carrier FL with -1, so the table's current carrier FL is written
  // back unchanged.
  if (f.op[1].fl < 0) f.op[1].fl = table.GetFL(entry, 1);
  f.Write(table, entry);
  CKZ1Doc* doc = platform::registry().document;
  // In slot mode the edited entry also goes back to the document's slot.
  if (m_slot >= 0 && doc) doc->SetKZ1Voice(m_slot, table.GetEntry(entry));
}

void CVoiceEditDlg::UpdateTexts() {
  for (int which = 0; which < 2; ++which) {
    const int* sliders = which ? kCarSliders : kModSliders;
    // Label ids per slider; the carrier row's trailing 0 is never read, since the loop stops at
    // five.
    const int texts[2][6] = {{2047, 2048, 2054, 2055, 2056, 2049}, {2038, 2039, 2044, 2045, 2046, 0}};
    for (int i = 0; i < (which ? 5 : 6); ++i) {
      const int v = Control<QSlider>(sliders[i])->value();
      // Slider order AR, DR, RR, SL, TL, FL; DR and RR both use the decay-rate text.
      const std::string text = i == 0   ? gen1text::AttackRate(v)
                               : i < 3  ? gen1text::DecayRate(v)
                               : i == 3 ? gen1text::SustainLevel(v)
                               : i == 4 ? gen1text::TotalLevel(v)
                                        : gen1text::FeedbackLevel(v);
      Control<QLabel>(texts[which][i])->setText(QString::fromStdString(text));
    }
  }
  for (int r = 0; r < 4; ++r) {
    Control<QLabel>(2050 + r)->setText(QString::fromStdString(gen1text::Multiple(Control<QSlider>(kFirstMSlider + r)->value())));
    Control<QLabel>(2040 + r)->setText(QString::fromStdString(gen1text::Multiple(Control<QSlider>(kFirstCSlider + r)->value())));
  }
}

void CVoiceEditDlg::EnableEditing(bool enable) {
  // Control 1 is the OK button, so a read-only voice cannot be accepted.
  Control<QWidget>(1)->setEnabled(enable);
  Control<QWidget>(kName)->setEnabled(enable);
  for (int id : kModChecks) Control<QWidget>(id)->setEnabled(enable);
  for (int id : kCarChecks) Control<QWidget>(id)->setEnabled(enable);
  for (int id : kModSliders) Control<QWidget>(id)->setEnabled(enable);
  for (int id : kCarSliders) Control<QWidget>(id)->setEnabled(enable);
  for (int r = 0; r < 4; ++r) {
    for (int id : {kFirstRangeBox + r, kFirstMSlider + r, kFirstCSlider + r, kFirstBasicRadio + r}) {
      Control<QWidget>(id)->setEnabled(enable);
    }
  }
}

void CVoiceEditDlg::UpdateKeys() {
  // Without a board link the keys stay as OnInitDialog left them.
  if (!m_app || !m_app->HasBoardLink()) return;
  bool any = false;
  // OK and all 36 keys are enabled only while at least one range is on; in OnInitDialog this runs
  // after EnableEditing and decides OK's state.
  for (int r = 0; r < 4; ++r) any = any || Control<QCheckBox>(kFirstRangeBox + r)->isChecked();
  Control<QWidget>(1)->setEnabled(any);
  for (int k = 0; k < 36; ++k) Control<QWidget>(gen1keys::ButtonOfKey(k))->setEnabled(any);
}

void CVoiceEditDlg::PlayKey(int key) {
  // Stores first, so the board plays the voice as the controls show it; an out-of-range key
  // returns only after that store.
  StoreVoice();
  if (key < 0 || key > 35) return;
  const Gen1TestKey sound = gen1keys::Sound(key);
  // 4 stays when no length radio is checked; otherwise it is the checked radio's index, 0..3.
  int length = 4;
  for (int n = 0; n < 4; ++n) {
    if (Control<QRadioButton>(kFirstLengthRadio + n)->isChecked()) length = n;
  }
  uint8_t words[8];
  // Eight bytes from offset 20 of the stored table entry are sent with the setup.
  std::memcpy(words, GetVoiceTable(m_bank & 1).GetEntry(Entry()) + 20, sizeof words);
  if (!m_app) return;
  m_app->ResetBoardLink();
  m_app->SendBoardSetup(sound.group, words, sound.keyCode, length);
}

void CVoiceEditDlg::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Only single letters in keyboard mode are taken here; everything else goes to QDialog.
  if (Control<QPushButton>(kKeyboard)->isChecked() && text.size() == 1 && text[0].isLetter()) {
    const int key = gen1keys::KeyOfLetter(text[0].toLatin1(), m_octave);
    // kOctaveMoved ends the handling with no sound; kPassOn falls through to QDialog.
    if (key == gen1keys::kOctaveMoved) return;
    if (key != gen1keys::kPassOn) {
      // A key plays only while its button is enabled, so the keyboard follows the same range rule
      // as the buttons.
      if (key >= 0 && key <= 35 && Control<QWidget>(gen1keys::ButtonOfKey(key))->isEnabled()) PlayKey(key);
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

// The voice number is checked against 0..127 first, and a failure keeps the dialog open. The voice
// is stored before closing, and then every voice window refreshes.
void CVoiceEditDlg::accept() {
  HostMessagePresenter presenter;
  ui::DataExchange dx(this, ui::DataExchange::Direction::FromControls, presenter);
  int number = 0;
  dx.IntValue(kVoiceNo, number);
  dx.MinMaxInt(kVoiceNo, number, 0, 127);
  if (!dx.Ok()) return;
  StoreVoice();
  QDialog::accept();
  platform::ui().UpdateVoiceWindows();
}

// Initialises only the first time it is called; Accepted maps to 1, any other result to 2.
int CVoiceEditDlg::DoModal() {
  if (!m_built) OnInitDialog();
  return exec() == QDialog::Accepted ? 1 : 2;
}

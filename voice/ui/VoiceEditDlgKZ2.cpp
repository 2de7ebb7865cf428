/*
 * A dialog for editing one two- or four-operator voice that comes either from a library bank and
 * program or from a song slot; m_model holds the working voice, and the dialog only moves values
 * between it and the controls. One shared set of operator controls serves every operator, and the
 * tab strip picks which operator ExchangeOperator reads into those controls or writes back from
 * them. Slider moves store at once. A tab change, an operator-count change or OK stores first and
 * stays where it is when a typed number is refused. The call order is: construct, then Init or
 * InitFromLibrary, then DoModal, which runs OnInitDialog once.
 */
#include "voice/ui/VoiceEditDlgKZ2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <utility>

#include "platform/host/HostServices.h"
#include "song/VoiceLibrary.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DataExchange.h"
#include "uikit/DialogUnits.h"
#include "uikit/PictureStore.h"
#include "uikit/UiText.h"
#include "uikit/UpDownControl.h"
#include "voice/ui/VoiceEditPictures.h"

namespace {

// Radio labels for BO, indexed by the bo value 0..3; ShowFields masks bo with 3, so any stored
// value selects one of these four.
constexpr const char* kBoNames[4] = {"C#1-C4", "C#2-C5", "C#3-C6", "C#4-C7"};
// Both the registered algorithm pictures and the two QLabels that show pictures are fixed to this
// size, so a pixmap fills its label exactly.
constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 44;

template <typename T>
T* Named(T* w, int id) {
  w->setObjectName(ui::ControlName(id));
  return w;
}

/// Which operators feed which under each picture: for each operator the one it modulates
/// (0 = it sounds).
struct AlgorithmShape {
  int count;
  // Each entry is the 1-based operator that operator k+1 feeds, or 0 when it sounds; for example
  // {2, 3, 4, 0} is 1→2→3→4, with only 4 sounding.
  int feeds[4];
};
constexpr AlgorithmShape kShapes[6] = {
    {2, {2, 0}},        // 2-Op ALG 0: 1 modulates 2
    {2, {0, 0}},        // 2-Op ALG 1: both sound
    {4, {2, 3, 4, 0}},  // 4-Op ALG 0: a chain
    {4, {2, 0, 4, 0}},  // 4-Op ALG 1: two pairs
    {4, {0, 3, 4, 0}},  // 4-Op ALG 2: one alone, a chain of three
    {4, {0, 3, 0, 0}},  // 4-Op ALG 3: one pair, two alone
};

// Spreads count boxes of 16 px evenly across the width, 8 px above the bottom. With width 96 and 4
// operators, gap = (96-64)/5 = 6, so the boxes start at x 6, 28, 50 and 72. With 2 operators, gap
// = 21, so they start at 21 and 58. A modulator gets a line from its right edge to its target's
// left edge; a sounding operator gets a line down to the output bar at height-3.
void PaintAlgorithm(QPainter& p, const QSize& size, const AlgorithmShape& shape) {
  p.fillRect(QRect(QPoint(0, 0), size), QColor(240, 240, 240));
  const int box = 16;
  const int gap = (size.width() - shape.count * box) / (shape.count + 1);
  const int top = size.height() - box - 8;
  auto rectOf = [&](int k) { return QRect(gap + k * (box + gap), top, box, box); };
  p.setPen(Qt::black);
  // Operator 1 feeds itself back.
  const QRect first = rectOf(0);
  // Feedback loop on operator 1: up 5 px, right to 4 px past its edge, then down to its middle.
  p.drawLine(first.center().x(), first.top(), first.center().x(), first.top() - 5);
  p.drawLine(first.center().x(), first.top() - 5, first.right() + 4, first.top() - 5);
  p.drawLine(first.right() + 4, first.top() - 5, first.right() + 4, first.center().y());
  for (int k = 0; k < shape.count; ++k) {
    const QRect r = rectOf(k);
    if (shape.feeds[k] > 0) {
      const QRect to = rectOf(shape.feeds[k] - 1);
      p.drawLine(r.right() + 1, r.center().y(), to.left() - 1, to.center().y());
    } else {
      p.drawLine(r.center().x(), r.bottom() + 1, r.center().x(), size.height() - 3);
    }
  }
  // The output bar always runs from the first box's centre to the last box's centre, whichever
  // operators sound.
  p.drawLine(rectOf(0).center().x(), size.height() - 3, rectOf(shape.count - 1).center().x(), size.height() - 3);
  // Boxes and their numbers are drawn last, with a white fill, so they sit on top of every line.
  for (int k = 0; k < shape.count; ++k) {
    const QRect r = rectOf(k);
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, QString::number(k + 1));
  }
}

// Registers ids 1260..1265 in the order of kShapes. The Has check makes a second dialog skip
// pictures that are already in the process-wide store. Each lambda holds its own copy of the
// shape, so it stays valid after the loop.
void RegisterPictures() {
  voiceedit::RegisterVoiceEditPictures();  // the wave shapes 1266..
  ui::PictureStore& store = ui::PictureStore::Instance();
  for (int i = 0; i < 6; ++i) {
    const int id = 1260 + i;
    if (store.Has(id)) continue;
    const AlgorithmShape shape = kShapes[i];
    store.Register(id, QSize(kPictureWidth, kPictureHeight),
                   [shape](QPainter& p, const QSize& s) { PaintAlgorithm(p, s, shape); });
  }
}

/// The operator sliders with their value texts, in the order of Gen2Operator.
struct OperatorSlider {
  int slider;
  int text;
  const char* label;
  int max;
  // The member pointer lets ShowFields and FieldsFromControls copy every register with one loop,
  // and show formats the value text that UpdateTexts writes beside the slider, whose range is
  // 0..max.
  int Gen2Operator::*field;
  std::string (*show)(int);
};
// Table order sets the grid place in BuildOperator: row i%5, column (i/5)*3. For example, TL (i=5)
// lands in row 0 at column 3, next to MULTI.
const OperatorSlider kOperatorSliders[10] = {
    {CVoiceEditDlgKZ2::kMulti, CVoiceEditDlgKZ2::kMultiText, "MULTI", 15, &Gen2Operator::multi, gen2text::Multiple},
    {CVoiceEditDlgKZ2::kRr, CVoiceEditDlgKZ2::kRrText, "RR", 15, &Gen2Operator::rr, gen2text::DecayRate},
    {CVoiceEditDlgKZ2::kDr, CVoiceEditDlgKZ2::kDrText, "DR", 15, &Gen2Operator::dr, gen2text::DecayRate},
    {CVoiceEditDlgKZ2::kAr, CVoiceEditDlgKZ2::kArText, "AR", 15, &Gen2Operator::ar, gen2text::AttackRate},
    {CVoiceEditDlgKZ2::kSl, CVoiceEditDlgKZ2::kSlText, "SL", 15, &Gen2Operator::sl, gen2text::SustainLevel},
    {CVoiceEditDlgKZ2::kTl, CVoiceEditDlgKZ2::kTlText, "TL", 63, &Gen2Operator::tl, gen2text::TotalLevel},
    {CVoiceEditDlgKZ2::kKsl, CVoiceEditDlgKZ2::kKslText, "KSL", 3, &Gen2Operator::ksl, gen2text::KeyScaleLevel},
    {CVoiceEditDlgKZ2::kDvb, CVoiceEditDlgKZ2::kDvbText, "DVB", 3, &Gen2Operator::dvb, gen2text::VibratoDepth},
    {CVoiceEditDlgKZ2::kDam, CVoiceEditDlgKZ2::kDamText, "DAM", 3, &Gen2Operator::dam, gen2text::AmDepth},
    {CVoiceEditDlgKZ2::kWs, CVoiceEditDlgKZ2::kWsText, "WS", 7, &Gen2Operator::ws, gen2text::WaveShape},
};

struct OperatorCheck {
  int id;
  const char* label;
  // Check boxes store their register as 1 when checked and 0 when not.
  int Gen2Operator::*field;
};
const OperatorCheck kOperatorChecks[5] = {
    {CVoiceEditDlgKZ2::kVib, "VIB", &Gen2Operator::vib}, {CVoiceEditDlgKZ2::kEgt, "EGT", &Gen2Operator::egt},
    {CVoiceEditDlgKZ2::kSus, "SUS", &Gen2Operator::sus}, {CVoiceEditDlgKZ2::kKsr, "KSR", &Gen2Operator::ksr},
    {CVoiceEditDlgKZ2::kAm, "AM", &Gen2Operator::am},
};

/// Every control of the template, which a voice that may not be edited greys.
constexpr int kAllControls[] = {
    CVoiceEditDlgKZ2::kBank,    CVoiceEditDlgKZ2::kProgram,  CVoiceEditDlgKZ2::kVoiceNo,
    CVoiceEditDlgKZ2::kVoiceNoSpin, CVoiceEditDlgKZ2::kName, CVoiceEditDlgKZ2::kLfoText,
    CVoiceEditDlgKZ2::kLfo,     CVoiceEditDlgKZ2::kFbText,   CVoiceEditDlgKZ2::kFb,
    1475, 1476, 1477, 1478,
    CVoiceEditDlgKZ2::kTwoOp,   CVoiceEditDlgKZ2::kFourOp,   CVoiceEditDlgKZ2::kAlg,
    CVoiceEditDlgKZ2::kAlgPicture, CVoiceEditDlgKZ2::kTabs,  CVoiceEditDlgKZ2::kMultiText,
    CVoiceEditDlgKZ2::kMulti,   CVoiceEditDlgKZ2::kRrText,   CVoiceEditDlgKZ2::kRr,
    CVoiceEditDlgKZ2::kDrText,  CVoiceEditDlgKZ2::kDr,       CVoiceEditDlgKZ2::kArText,
    CVoiceEditDlgKZ2::kAr,      CVoiceEditDlgKZ2::kSlText,   CVoiceEditDlgKZ2::kSl,
    CVoiceEditDlgKZ2::kTlText,  CVoiceEditDlgKZ2::kTl,       CVoiceEditDlgKZ2::kKslText,
    CVoiceEditDlgKZ2::kKsl,     CVoiceEditDlgKZ2::kDvbText,  CVoiceEditDlgKZ2::kDvb,
    CVoiceEditDlgKZ2::kDamText, CVoiceEditDlgKZ2::kDam,      CVoiceEditDlgKZ2::kWsText,
    CVoiceEditDlgKZ2::kWs,      CVoiceEditDlgKZ2::kWsPicture, CVoiceEditDlgKZ2::kVib,
    CVoiceEditDlgKZ2::kEgt,     CVoiceEditDlgKZ2::kSus,      CVoiceEditDlgKZ2::kKsr,
    CVoiceEditDlgKZ2::kAm,      1,
};

// Takes a zero-based tab index and shows it from 1, so tab 0 reads as operator 1.
QString OperatorTabText(int index) { return ui::TF("voice.operator", index + 1); }

/// The label of a register row or check box ("MULTI", "VIB") from the string table.
QString RegisterLabel(const char* name) { return ui::T(std::string("voice.") + name); }

}  // namespace

// InitLibrary(-1, -1, true, nullptr) gives the model a defined state until Init or InitFromLibrary
// replaces it. Pictures are registered before any UpdateTexts asks the store for them.
CVoiceEditDlgKZ2::CVoiceEditDlgKZ2(QWidget* parent, CVoiceLibrary* library) : QDialog(parent), m_library(library) {
  setObjectName(QStringLiteral("CVoiceEditDlgKZ2"));
  setWindowTitle(ui::T("T2031.caption"));
  RegisterPictures();
  Build();
  // The template is 335 x 231 dialog units of the dialog's font, or more when its texts need it.
  setMinimumSize(ui::DialogUnits(this).Size(335, 231).expandedTo(minimumSizeHint()));
  m_model.InitLibrary(-1, -1, true, nullptr);
}

// A library passed to the constructor wins; otherwise the registry's library is used.
CVoiceLibrary* CVoiceEditDlgKZ2::Library() const { return m_library ? m_library : platform::registry().voiceLibrary; }

CKZ1Doc* CVoiceEditDlgKZ2::Document() { return platform::registry().document; }

// Lays out label, slider and read-only value text in columns column..column+2. Every slider
// reports to OnSliderMoved, including a setValue made in code, so code that fills controls must
// set m_showing.
QSlider* CVoiceEditDlgKZ2::AddSlider(QGridLayout* grid, int row, int column, int id, int textId, const char* label,
                                     int hi) {
  grid->addWidget(new QLabel(RegisterLabel(label), grid->parentWidget()), row, column);
  auto* slider = Named(new QSlider(Qt::Horizontal, grid->parentWidget()), id);
  slider->setRange(0, hi);
  slider->setMinimumWidth(90);
  grid->addWidget(slider, row, column + 1);
  auto* text = Named(new QLineEdit(grid->parentWidget()), textId);
  text->setReadOnly(true);
  text->setFocusPolicy(Qt::NoFocus);
  text->setFixedWidth(70);
  grid->addWidget(text, row, column + 2);
  connect(slider, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
  return slider;
}

// Grid rows: 0 is the voice address and name, 1 holds the common, BO and ALG groups, 2 the tab
// strip, 3 the operator box and 4 the buttons.
void CVoiceEditDlgKZ2::Build() {
  auto* top = new QGridLayout(this);

  // The voice's address, number and name.
  auto* head = new QGridLayout();
  head->addWidget(new QLabel(ui::T("T2031.bank"), this), 0, 0);
  head->addWidget(Named(new QLineEdit(this), kBank), 0, 1);
  head->addWidget(new QLabel(ui::T("T2031.program"), this), 0, 2);
  head->addWidget(Named(new QLineEdit(this), kProgram), 0, 3);
  head->addWidget(new QLabel(ui::T("T2031.voiceNo"), this), 0, 4);
  auto* number = Named(new QLineEdit(this), kVoiceNo);
  head->addWidget(number, 0, 5);
  auto* spin = Named(new ui::UpDownControl(this), kVoiceNoSpin);
  // The range OK accepts: voice numbers are shown from 1.
  spin->setRange(1, 16);
  // A square up-down control: its width is set to its own height.
  spin->setFixedWidth(spin->sizeHint().height());
  head->addWidget(spin, 0, 6);
  // The spin and the number edit mirror each other. The blocker in the reverse link stops the
  // spin's valueChanged from rewriting the text while the user types. Text that is not a number
  // leaves the spin as it was.
  connect(spin, &QSpinBox::valueChanged, number, [number](int v) { number->setText(QString::number(v)); });
  connect(number, &QLineEdit::textChanged, spin, [spin](const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    const QSignalBlocker block(spin);
    if (ok) spin->setValue(v);
  });
  head->addWidget(new QLabel(ui::T("T2031.name"), this), 1, 0);
  auto* name = Named(new QLineEdit(this), kName);
  // Limits the name to the voice's name size, which FieldsFromControls enforces again.
  name->setMaxLength(CVoice2::kNameSize);
  head->addWidget(name, 1, 1, 1, 6);
  top->addLayout(head, 0, 0, 1, 3);

  // Voice-wide values.
  auto* common = new QGroupBox(this);
  auto* commonGrid = new QGridLayout(common);
  // LFO runs 0..3 and FB 0..7; OnInitDialog sets the same ranges again.
  AddSlider(commonGrid, 0, 0, kLfo, kLfoText, "LFO", 3);
  AddSlider(commonGrid, 1, 0, kFb, kFbText, "FB", 7);
  top->addWidget(common, 1, 0);

  auto* bo = new QGroupBox(RegisterLabel("BO"), this);
  auto* boGrid = new QGridLayout(bo);
  // Button ids 0..3 equal the bo value. The 2 x 2 placement puts i=3 in row 1, column 1.
  auto* boGroup = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* radio = Named(new QRadioButton(QString::fromLatin1(kBoNames[i]), bo), kFirstBo + i);
    boGroup->addButton(radio, i);
    boGrid->addWidget(radio, i / 2, i % 2);
  }
  top->addWidget(bo, 1, 1);

  auto* alg = new QGroupBox(RegisterLabel("ALG"), this);
  auto* algGrid = new QGridLayout(alg);
  auto* countGroup = new QButtonGroup(this);
  auto* two = Named(new QRadioButton(ui::T("T2031.twoOp"), alg), kTwoOp);
  auto* four = Named(new QRadioButton(ui::T("T2031.fourOp"), alg), kFourOp);
  // The ids equal the operator count, 2 or 4.
  countGroup->addButton(two, 2);
  countGroup->addButton(four, 4);
  algGrid->addWidget(two, 0, 0);
  algGrid->addWidget(four, 1, 0);
  auto* algSlider = Named(new QSlider(Qt::Horizontal, alg), kAlg);
  // A range of 0..1 only until ShowFields or OnOperatorCount sets it from gen2::AlgMax for the
  // actual count.
  algSlider->setRange(0, 1);
  algGrid->addWidget(algSlider, 2, 0);
  connect(algSlider, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
  auto* algPicture = Named(new QLabel(alg), kAlgPicture);
  algPicture->setFixedSize(kPictureWidth, kPictureHeight);
  algGrid->addWidget(algPicture, 0, 1, 3, 1);
  // clicked is emitted for user clicks, not for setChecked, so ShowFields and the rollback in
  // OnOperatorCount do not re-enter OnOperatorCount.
  connect(two, &QRadioButton::clicked, this, [this] { OnOperatorCount(2); });
  connect(four, &QRadioButton::clicked, this, [this] { OnOperatorCount(4); });
  top->addWidget(alg, 1, 2);

  // One operator at a time, chosen by the tab strip.
  m_tabs = Named(new QTabBar(this), kTabs);
  m_tabs->setExpanding(false);
  // setCurrentIndex also emits currentChanged. OnInitDialog and SetTabCount block it, while
  // OnOperatorCount lets it through so the move stores and shows operators.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
  top->addWidget(m_tabs, 2, 0, 1, 3);
  top->addWidget(BuildOperator(), 3, 0, 1, 3);

  auto* buttons = new QDialogButtonBox(this);
  // OK has id 1 and Cancel id 2. OnBankTyped, GreyAll, OnOperatorCount and accept address OK as
  // control 1, and accepted reaches the overridden accept, which validates first.
  auto* ok = Named(buttons->addButton(ui::T("T2031.ok"), QDialogButtonBox::AcceptRole), 1);
  ok->setDefault(true);
  Named(buttons->addButton(ui::T("T2031.cancel"), QDialogButtonBox::RejectRole), 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons, 4, 0, 1, 3);
}

// One set of operator controls shared by all tabs. The wave picture spans rows 0-1 of column 6;
// the checks fill rows 2-4 of column 6 (i=0..2) and rows 2-3 of column 7 (i=3, 4).
QWidget* CVoiceEditDlgKZ2::BuildOperator() {
  auto* box = new QGroupBox(this);
  auto* grid = new QGridLayout(box);
  for (int i = 0; i < 10; ++i) {
    const OperatorSlider& s = kOperatorSliders[i];
    AddSlider(grid, i % 5, (i / 5) * 3, s.slider, s.text, s.label, s.max);
  }
  auto* wave = Named(new QLabel(box), kWsPicture);
  wave->setFixedSize(kPictureWidth, kPictureHeight);
  grid->addWidget(wave, 0, 6, 2, 1);
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(Named(new QCheckBox(RegisterLabel(kOperatorChecks[i].label), box), kOperatorChecks[i].id),
                    2 + i % 3, 6 + i / 3);
  }
  return box;
}

void CVoiceEditDlgKZ2::Init(int slot) { m_model.InitSlot(slot, Document()); }

// Any nonzero editable counts as true.
void CVoiceEditDlgKZ2::InitFromLibrary(int bank, int program, int editable) {
  m_model.InitLibrary(bank, program, editable != 0, Library());
}

// Tabs count from 0 and operators from 1.
int CVoiceEditDlgKZ2::CurrentOperator() const { return m_shownTab + 1; }

// Runs once through DoModal. It sizes the tabs to the working voice, selects tab 0 without
// triggering a store, locks the voice number for a slot, greys everything for a read-only voice
// and shows operator 1. The bank hook is connected only after the bank text has been filled, then
// run once to set OK's state.
int CVoiceEditDlgKZ2::OnInitDialog() {
  m_built = true;
  Control<QSlider>(kLfo)->setRange(0, 3);
  Control<QSlider>(kFb)->setRange(0, 7);
  Control<QSpinBox>(kVoiceNoSpin)->setRange(1, 16);
  SetTabCount(m_model.Work().GetOperatorCount());
  {
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(0);
  }
  m_shownTab = 0;
  if (m_model.GetSource() == CGen2VoiceEdit::kSlot) {
    Control<QWidget>(kVoiceNo)->setEnabled(false);
    Control<QWidget>(kVoiceNoSpin)->setEnabled(false);
  }
  if (!m_model.IsEditable()) GreyAll();
  ExchangeOperator(0);
  connect(Control<QLineEdit>(kBank), &QLineEdit::textChanged, this, [this] { OnBankTyped(); });
  OnBankTyped();
  return 1;
}

// Only an editable library voice is affected. OK turns grey while the bank text parses to a fixed
// bank; text that does not parse leaves OK enabled, and FieldsFromControls refuses it on OK.
void CVoiceEditDlgKZ2::OnBankTyped() {
  if (m_model.GetSource() != CGen2VoiceEdit::kLibrary || !m_model.IsEditable()) return;
  bool ok = false;
  const int bank = Control<QLineEdit>(kBank)->text().trimmed().toInt(&ok);
  Control<QWidget>(1)->setEnabled(!(ok && gen2::IsFixedBank(bank)));
}

// The list includes OK (id 1), so accept returns at once for a voice that may not be edited. Ids
// with no control are skipped.
void CVoiceEditDlgKZ2::GreyAll() {
  for (int id : kAllControls) {
    if (QWidget* w = Control<QWidget>(id)) w->setEnabled(false);
  }
}

// Removes from the end or appends numbered tabs, with signals blocked, so m_shownTab is not
// touched. A caller shrinking the strip first moves the current tab into range.
void CVoiceEditDlgKZ2::SetTabCount(int count) {
  const QSignalBlocker block(m_tabs);
  while (m_tabs->count() > count) m_tabs->removeTab(m_tabs->count() - 1);
  while (m_tabs->count() < count) m_tabs->addTab(OperatorTabText(m_tabs->count()));
}

// m_showing makes OnSliderMoved ignore the valueChanged signals from these setValue calls; without
// it each one would store half-updated controls. The ALG range is set before its value because a
// stale range of 0..1 would clamp a value of 3 to 1.
void CVoiceEditDlgKZ2::ShowFields(const Gen2VoiceFields& f) {
  m_showing = true;
  Control<QLineEdit>(kBank)->setText(QString::number(f.bank));
  Control<QLineEdit>(kProgram)->setText(QString::number(f.program));
  Control<QLineEdit>(kVoiceNo)->setText(QString::number(f.voiceNo));
  Control<QLineEdit>(kName)->setText(QString::fromLatin1(f.name.c_str()));
  Control<QSlider>(kLfo)->setValue(f.lfo);
  Control<QSlider>(kFb)->setValue(f.fb);
  Control<QRadioButton>(kFirstBo + (f.bo & 3))->setChecked(true);
  Control<QRadioButton>(f.operatorCount == 4 ? kFourOp : kTwoOp)->setChecked(true);
  auto* alg = Control<QSlider>(kAlg);
  alg->setRange(0, gen2::AlgMax(f.operatorCount));
  alg->setValue(f.alg);
  for (const OperatorSlider& s : kOperatorSliders) Control<QSlider>(s.slider)->setValue(f.op.*s.field);
  for (const OperatorCheck& c : kOperatorChecks) Control<QCheckBox>(c.id)->setChecked(f.op.*c.field != 0);
  m_showing = false;
}

// The DataExchange reads and range-checks the three address numbers. Sliders and checks are read
// directly, since their ranges already bound them. For BO, the last checked radio wins, and none
// checked gives 0.
Gen2VoiceFields CVoiceEditDlgKZ2::FieldsFromControls(ui::DataExchange& dx) const {
  Gen2VoiceFields f;
  dx.IntValue(kBank, f.bank);
  dx.MinMaxInt(kBank, f.bank, 0, 255);
  dx.IntValue(kProgram, f.program);
  dx.MinMaxInt(kProgram, f.program, 0, 127);
  dx.IntValue(kVoiceNo, f.voiceNo);
  dx.MinMaxInt(kVoiceNo, f.voiceNo, 1, 16);
  // The name is cut to the voice's name size before it is converted to Latin-1.
  f.name = Control<QLineEdit>(kName)->text().left(CVoice2::kNameSize).toLatin1().toStdString();
  f.lfo = Control<QSlider>(kLfo)->value();
  f.fb = Control<QSlider>(kFb)->value();
  f.bo = 0;
  for (int i = 0; i < 4; ++i) {
    if (Control<QRadioButton>(kFirstBo + i)->isChecked()) f.bo = i;
  }
  f.operatorCount = Control<QRadioButton>(kFourOp)->isChecked() ? 4 : 2;
  f.alg = Control<QSlider>(kAlg)->value();
  for (const OperatorSlider& s : kOperatorSliders) f.op.*s.field = Control<QSlider>(s.slider)->value();
  for (const OperatorCheck& c : kOperatorChecks) f.op.*c.field = Control<QCheckBox>(c.id)->isChecked() ? 1 : 0;
  return f;
}

// save 0 shows the current operator from the model. Nonzero reads the controls and stores them
// only when the DataExchange accepted every number, returning 0 otherwise. The texts are refreshed
// either way, so they follow the sliders even when the store is refused.
int CVoiceEditDlgKZ2::ExchangeOperator(int save) {
  if (!save) {
    ShowFields(m_model.Show(CurrentOperator()));
    UpdateTexts();
    return 1;
  }
  ui::DataExchange dx(this, ui::DataExchange::Direction::FromControls, m_presenter);
  const Gen2VoiceFields f = FieldsFromControls(dx);
  UpdateTexts();
  if (!dx.Ok()) return 0;
  m_model.Store(f, CurrentOperator());
  return 1;
}

// The operator count is taken from the radio, not the model, so the algorithm picture follows a
// choice that has not been stored yet.
void CVoiceEditDlgKZ2::UpdateTexts() {
  auto text = [this](int id, const std::string& value) { Control<QLineEdit>(id)->setText(QString::fromStdString(value)); };
  text(kLfoText, gen2text::Lfo(Control<QSlider>(kLfo)->value()));
  text(kFbText, gen2text::Feedback(Control<QSlider>(kFb)->value()));
  for (const OperatorSlider& s : kOperatorSliders) text(s.text, s.show(Control<QSlider>(s.slider)->value()));
  const int count = Control<QRadioButton>(kFourOp)->isChecked() ? 4 : 2;
  const ui::PictureStore& store = ui::PictureStore::Instance();
  Control<QLabel>(kAlgPicture)->setPixmap(store.Pixmap(gen2::AlgorithmPictureId(count, Control<QSlider>(kAlg)->value())));
  Control<QLabel>(kWsPicture)->setPixmap(store.Pixmap(gen2::WaveShapePictureId(Control<QSlider>(kWs)->value())));
}

// Checks the same ranges as FieldsFromControls without reporting anything. For example, a bank of
// "300" or an empty program field returns false.
bool CVoiceEditDlgKZ2::NumbersValid() const {
  const std::pair<int, int> ranges[3] = {{0, 255}, {0, 127}, {1, 16}};
  const int ids[3] = {kBank, kProgram, kVoiceNo};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const int v = Control<QLineEdit>(ids[i])->text().trimmed().toInt(&ok);
    if (!ok || v < ranges[i].first || v > ranges[i].second) return false;
  }
  return true;
}

void CVoiceEditDlgKZ2::OnSliderMoved() {
  // Set while code fills controls, so those writes are not stored back.
  if (m_showing) return;
  // A drag sends many moves: a refused number is told once, on OK or a tab change.
  if (!NumbersValid()) {
    UpdateTexts();
    return;
  }
  ExchangeOperator(1);
}

void CVoiceEditDlgKZ2::OnTabChanged(int index) {
  // -1 comes from an emptied tab bar; the same index means nothing changed.
  if (index < 0 || index == m_shownTab) return;
  // The operator being left is stored first; a refused value keeps its tab.
  if (!ExchangeOperator(1)) {
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(m_shownTab);
    return;
  }
  m_shownTab = index;
  ExchangeOperator(0);
}

// The range is set under m_showing because setRange can clamp ALG and emit valueChanged. The store
// that follows writes the new count with the clamped ALG. On success, a slot voice enables OK only
// if the song accepts it. The current tab is moved into the new count before tabs are removed;
// that move is not blocked, so OnTabChanged stores and shows.
void CVoiceEditDlgKZ2::OnOperatorCount(int count) {
  auto* alg = Control<QSlider>(kAlg);
  m_showing = true;
  alg->setRange(0, gen2::AlgMax(count));
  m_showing = false;
  if (!ExchangeOperator(1)) {
    // A refused number keeps the operator count, its tabs and ALG as they were.
    const CVoice2& work = m_model.Work();
    m_showing = true;
    Control<QRadioButton>(work.GetOperatorCount() == 4 ? kFourOp : kTwoOp)->setChecked(true);
    alg->setRange(0, gen2::AlgMax(work.GetOperatorCount()));
    // Restores ALG from the working voice, masked to 0..3.
    alg->setValue(work.GetAlgorithm() & 3);
    m_showing = false;
    UpdateTexts();
    return;
  }
  if (m_model.GetSource() == CGen2VoiceEdit::kSlot) Control<QWidget>(1)->setEnabled(m_model.SongAccepts(Document()));
  const int tab = gen2::TabForOperatorCount(m_tabs->currentIndex(), count);
  if (tab != m_tabs->currentIndex()) m_tabs->setCurrentIndex(tab);
  SetTabCount(count);
  UpdateTexts();
  m_tabs->update();
}

// Stores the current operator, then commits to the document and library; a disabled OK or a
// refused number keeps the dialog open.
void CVoiceEditDlgKZ2::accept() {
  if (!Control<QWidget>(1)->isEnabled()) return;
  if (!ExchangeOperator(1)) return;
  m_model.Commit(Document(), Library());
  QDialog::accept();
}

int CVoiceEditDlgKZ2::DoModal() {
  if (!m_built) OnInitDialog();
  // Returns 1 when accepted and 2 otherwise, matching the OK and Cancel ids.
  return exec() == QDialog::Accepted ? 1 : 2;
}

int OpenGen2LibraryVoiceDialog(QWidget* parent, CVoiceLibrary& library, int bank, int program) {
  CVoiceEditDlgKZ2 dialog(parent, &library);
  // A fixed bank opens read-only.
  dialog.InitFromLibrary(bank, program, gen2::IsFixedBank(bank) ? 0 : 1);
  return dialog.DoModal() == 1 ? 1 : 0;
}

int OpenGen2SlotVoiceDialog(QWidget* parent, int slot) {
  CVoiceEditDlgKZ2 dialog(parent);
  dialog.Init(slot);
  return dialog.DoModal() == 1 ? 1 : 0;
}

/*
 * Builds a preferences dialog from a static control template, fills its combos from the app's chip
 * mode, stored profile settings and the device names of a temporary output engine, and on OK packs
 * the choices into PreferenceValuesKZ12 for CommitPreferenceKZ12. The constructor builds the
 * controls, connects OK, Cancel and the form combo, then runs OnInitDialog. OnSelchangeForm keeps
 * the port and device combos opposite each other, enabled to match the chosen form. The frame's
 * FMM mode and MIDI-out device are changed only through the hooks handed to the commit.
 */
#include "app/ui/PreferenceDlg.h"

#include <QComboBox>
#include <QPushButton>

#include "app/core/PreferenceCommit.h"
#include "app/core/SettingKeys.h"
#include "app/core/TrillotApp.h"
#include "app/ui/MainFrame.h"
#include "device/MidiOutCtrl.h"
#include "uikit/TemplateBuilder.h"
#include "uikit/UiText.h"

namespace {

using ui::ControlKind;
using D = CPreferenceDlg;

// Built once on first call and kept for the program's life; the dialog finds its controls by the
// ids given here, and id 0 marks a control that is never looked up.
const ui::DialogTemplate& Template2021() {
  static const ui::DialogTemplate t{
      D::kTemplateId,
      "T2021.caption",
      {{0, ControlKind::Group, "T2021.thru", 0, 0, false, 2, 4},
       {0, ControlKind::Label, "T2021.input", 1, 0},
       {D::kThruIn, ControlKind::Combo, nullptr, 1, 1},
       {0, ControlKind::Label, "T2021.output", 1, 2},
       {D::kThruOut, ControlKind::Combo, nullptr, 1, 3},
       {0, ControlKind::Group, "T2021.outputSetting", 2, 0, false, 5, 4},
       {0, ControlKind::Label, "T2021.form", 3, 0},
       {D::kForm, ControlKind::Combo, nullptr, 3, 1},
       {0, ControlKind::Label, "T2021.port", 3, 2},
       {D::kPort, ControlKind::Combo, nullptr, 3, 3},
       {0, ControlKind::Label, "T2021.device", 4, 0},
       {D::kDevice, ControlKind::Combo, nullptr, 4, 1, false, 1, 3},
       {0, ControlKind::Label, "T2021.kzMode", 5, 0},
       {D::kChipMode, ControlKind::Combo, nullptr, 5, 1},
       {0, ControlKind::Label, "T2021.modeSetting", 5, 2},
       {D::kModeSetting, ControlKind::Combo, nullptr, 5, 3},
       {0, ControlKind::Label, "T2021.outputFormat", 6, 0},
       {D::kOutputFormat, ControlKind::Combo, nullptr, 6, 1, false, 1, 3},
       {D::kPseudoRev, ControlKind::Check, "T2021.pseudoRev", 7, 0, true},
       {1, ControlKind::Button, "T2021.ok", 8, 2},
       {2, ControlKind::Button, "T2021.cancel", 8, 3}}};
  return t;
}

QComboBox* Combo(const QWidget* d, int id) { return ui::item<QComboBox>(d, id); }

// Signals are blocked so that refilling does not fire currentIndexChanged, and so OnSelchangeForm,
// halfway through set-up. A selection outside the new list leaves no item selected: a stored
// device 5 with three outputs listed gives index -1.
void Fill(QComboBox* combo, const QStringList& entries, int selection) {
  const QSignalBlocker block(combo);
  combo->clear();
  combo->addItems(entries);
  combo->setCurrentIndex(selection >= 0 && selection < combo->count() ? selection : -1);
}

// With `withNone`, the none entry takes index 0 and device n moves to index n + 1; the thru
// selections are read and written as these combo indexes.
QStringList Names(const std::vector<std::string>& names, bool withNone) {
  QStringList out;
  if (withNone) out << ui::T("T2021.none");
  for (const std::string& n : names) out << ui::Q(n);
  return out;
}

// Null when the app's main frame is not a CMainFrame; every caller checks it.
CMainFrame* Frame(CTrillotApp& app) { return dynamic_cast<CMainFrame*>(app.GetMainFrame()); }

}  // namespace

CPreferenceDlg::CPreferenceDlg(CTrillotApp& app, QWidget* parent, EngineFactory engines)
    : QDialog(parent), m_app(app), m_engines(std::move(engines)) {
  // Without a given factory a TMidiOutCtrl is made, so m_engines is always callable in
  // OnInitDialog.
  if (!m_engines) m_engines = [] { return std::unique_ptr<IOutputEngine>(std::make_unique<TMidiOutCtrl>()); };
  // The lookups and connections below use the controls this creates, so it must come first.
  ui::TemplateBuilder::Build(this, Template2021());
  auto* ok = ui::item<QPushButton>(this, 1);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(ui::item<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
  // Connected before the set-up, but Fill blocks signals, which is why OnInitDialog ends by
  // calling OnSelchangeForm itself.
  connect(Combo(this, kForm), &QComboBox::currentIndexChanged, this, [this] { OnSelchangeForm(); });
  OnInitDialog();
}

void CPreferenceDlg::OnInitDialog() {
  const int chipMode = m_app.GetChipMode();
  auto* mode = Combo(this, kModeSetting);
  // Only chip mode 1 offers Normal or FMM, selected from the frame's current FMM mode, or Normal
  // when there is no frame; any other mode leaves the combo empty and disabled, and OnOK then
  // reads its empty text as 0.
  if (chipMode == 1) {
    CMainFrame* frame = Frame(m_app);
    Fill(mode, {ui::T("T2021.normal"), ui::T("T2021.fmm")}, frame && frame->GetFMMMode() ? 1 : 0);
    mode->setEnabled(true);
  } else {
    Fill(mode, {}, -1);
    mode->setEnabled(false);
  }
  // chipMode - 1 maps modes 1 to 3 onto the three entries; any other mode gives no selection. The
  // combo only shows the mode and cannot be changed here.
  Fill(Combo(this, kChipMode), {ui::T("T2021.kz1"), ui::T("T2021.kz2"), ui::T("T2021.kz3")}, chipMode - 1);
  Combo(this, kChipMode)->setEnabled(false);
  Fill(Combo(this, kForm), {ui::T("T2021.serial"), ui::T("T2021.midi")}, ReadProfileSetting(profile_keys::kOutputType));
  Fill(Combo(this, kOutputFormat), {ui::T("T2021.hardware"), ui::T("T2021.native"), ui::T("T2021.smf")},
       ReadProfileSetting(profile_keys::kOutputFormatKZ12));
  // For chip modes 1 and 2 the form is choosable and the output format fixed; any other mode keeps
  // the enabled state the builder gave.
  if (chipMode == 1 || chipMode == 2) {
    Combo(this, kForm)->setEnabled(true);
    Combo(this, kOutputFormat)->setEnabled(false);
  }
  Fill(Combo(this, kPort), {ui::TF("T2021.com", 1), ui::TF("T2021.com", 2), ui::TF("T2021.com", 3), ui::TF("T2021.com", 4)},
       ReadProfileSetting(profile_keys::kCOMPortInDialogs));
  {
    // A temporary engine names the devices; it goes at the end of the set-up.
    const std::unique_ptr<IOutputEngine> engine = m_engines();
    // A null engine leaves both lists empty, so only the none entries of the thru combos remain.
    // The engine is destroyed at the end of this block, once the names are copied.
    const std::vector<std::string> outs = engine ? MidiOutNames(*engine) : std::vector<std::string>{};
    const std::vector<std::string> ins = engine ? MidiInNames(*engine) : std::vector<std::string>{};
    Fill(Combo(this, kDevice), Names(outs, false), ReadProfileSetting(profile_keys::kMIDIDeviceOut));
    Fill(Combo(this, kThruIn), Names(ins, true), ReadProfileSetting(profile_keys::kMIDIDeviceThruIn));
    Fill(Combo(this, kThruOut), Names(outs, true), ReadProfileSetting(profile_keys::kMIDIDeviceThruOut));
  }
  OnSelchangeForm();
}

void CPreferenceDlg::OnSelchangeForm() {
  // Index 0 is serial and enables the port; anything else, even -1 with no stored type, counts as
  // MIDI and enables the device instead.
  const bool serial = Combo(this, kForm)->currentIndex() == 0;
  Combo(this, kPort)->setEnabled(serial);
  Combo(this, kDevice)->setEnabled(!serial);
}

void CPreferenceDlg::OnOK() {
  PreferenceValuesKZ12 v;
  // Compared by text, so the empty combo of chip modes other than 1 gives 0.
  v.modeSetting = Combo(this, kModeSetting)->currentText() == ui::T("T2021.fmm") ? 1 : 0;
  // Every index is clamped to 0, so an unselected combo is committed as its first entry; a form of
  // -1 becomes output type 1.
  v.chipModeIndex = std::max(0, Combo(this, kChipMode)->currentIndex());
  v.outputType = Combo(this, kForm)->currentIndex() == 0 ? 0 : 1;
  v.outputFormat = std::max(0, Combo(this, kOutputFormat)->currentIndex());
  v.comPort = std::max(0, Combo(this, kPort)->currentIndex());
  v.midiOut = std::max(0, Combo(this, kDevice)->currentIndex());
  v.thruIn = std::max(0, Combo(this, kThruIn)->currentIndex());
  v.thruOut = std::max(0, Combo(this, kThruOut)->currentIndex());
  CMainFrame* frame = Frame(m_app);
  PreferenceFrameKZ12 hooks;
  // Without a frame the hooks stay empty.
  if (frame) {
    hooks.setFmmMode = [frame](int on) { frame->SetFMMMode(on); };
    hooks.setMidiOutDevice = [frame](int index) { frame->SetMidiOutDevice(index); };
  }
  // When the commit returns false the dialog stays open for another try.
  if (CommitPreferenceKZ12(m_app, v, hooks)) accept();
}

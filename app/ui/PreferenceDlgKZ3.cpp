/*
 * Builds the preferences dialog from a static template, pairs its radio buttons, and fills every
 * control from ReadPreferenceValues, then hides or disables parts by chip mode and output profile.
 * The four folder rows keep m_folders up to date, from a browse through the IFileChooser or from
 * an edit when its editing finishes; OnOK commits m_folders with the rest that ReadControls
 * gathers. An exception thrown by CommitPreference is not let out of the click handler: it is kept
 * in m_failure, the dialog is rejected, and DoModal rethrows it once exec has returned. So the
 * dialog is meant to run through DoModal and not through a bare exec.
 */
#include "app/ui/PreferenceDlgKZ3.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "app/core/FileChooser.h"
#include "app/core/TrillotApp.h"
#include "app/ui/MainFrame.h"
#include "platform/host/HostServices.h"
#include "uikit/TemplateBuilder.h"
#include "uikit/UiText.h"

namespace {

using ui::ControlKind;
using D = CPreferenceDlgKZ3;

// Indexed by the folder slot `i` that OnBrowse receives.
const char* const kBrowseTitles[4] = {"T2022.browseInput", "T2022.browseOutput", "T2022.browseSound",
                                      "T2022.browseVoice"};

// Built once on first call and kept; the ids written here as numbers (2212, 2213, 1887) are the
// ones OnInitDialog and OnSelchangeForm name directly.
const ui::DialogTemplate& Template2022() {
  static const ui::DialogTemplate t{
      D::kTemplateId,
      "T2022.caption",
      {{0, ControlKind::Label, "T2022.modeSetting", 0, 0},
       {D::kModeSetting, ControlKind::Combo, nullptr, 0, 1},
       {0, ControlKind::Label, "T2022.outputFormat", 0, 2},
       {D::kOutputFormat, ControlKind::Combo, nullptr, 0, 3, false, 1, 2},
       {D::kReserveLabel, ControlKind::Label, "T2022.reserve", 1, 0},
       {D::kReserve, ControlKind::Combo, nullptr, 1, 1},
       {D::kCompress, ControlKind::Check, "T2022.compress", 1, 2, true},
       {1880, ControlKind::Check, "T2022.pseudoRev", 1, 3, true},
       {D::kContentsGroup, ControlKind::Group, "T2022.contents", 2, 0, false, 3, 5},
       {2212, ControlKind::Label, "T2022.copyStatus", 3, 0},
       {D::kCopyEdit, ControlKind::Check, "T2022.edit", 3, 1},
       {D::kCopySave, ControlKind::Check, "T2022.save", 3, 2},
       {D::kCopyCopy, ControlKind::Check, "T2022.copy", 3, 3},
       {2213, ControlKind::Label, "T2022.editStatus", 4, 0},
       {D::kEditEdit, ControlKind::Check, "T2022.edit", 4, 1},
       {D::kEditSave, ControlKind::Check, "T2022.save", 4, 2},
       {D::kEditCopy, ControlKind::Check, "T2022.copy", 4, 3},
       {0, ControlKind::Group, "T2022.eventDens", 5, 0, false, 4, 5},
       {0, ControlKind::Label, "T2022.width", 6, 0},
       {D::kWidth, ControlKind::Combo, nullptr, 6, 1},
       {0, ControlKind::Label, "T2022.pchOrigin", 7, 0},
       {D::kPch0, ControlKind::Radio, "T2022.pch0", 7, 1},
       {D::kPch1, ControlKind::Radio, "T2022.pch1", 7, 2},
       {0, ControlKind::Label, "T2022.noteOrigin", 8, 0},
       {D::kNoteA3, ControlKind::Radio, "T2022.a3", 8, 1},
       {D::kNoteA4, ControlKind::Radio, "T2022.a4", 8, 2},
       {0, ControlKind::Label, "T2022.hz440", 8, 3},
       {0, ControlKind::Group, "T2022.defaultDirectory", 9, 0, false, 5, 5},
       {0, ControlKind::Label, "T2022.input", 10, 0},
       {2158, ControlKind::Edit, nullptr, 10, 1, false, 1, 3},
       {2162, ControlKind::Button, "T2022.browse", 10, 4},
       {0, ControlKind::Label, "T2022.output", 11, 0},
       {2159, ControlKind::Edit, nullptr, 11, 1, false, 1, 3},
       {2163, ControlKind::Button, "T2022.browse", 11, 4},
       {0, ControlKind::Label, "T2022.soundFiles", 12, 0},
       {2160, ControlKind::Edit, nullptr, 12, 1, false, 1, 3},
       {2164, ControlKind::Button, "T2022.browse", 12, 4},
       {0, ControlKind::Label, "T2022.voiceFiles", 13, 0},
       {2161, ControlKind::Edit, nullptr, 13, 1, false, 1, 3},
       {2165, ControlKind::Button, "T2022.browse", 13, 4},
       {D::kForm, ControlKind::Combo, nullptr, 14, 0, true},
       {D::kPort, ControlKind::Combo, nullptr, 14, 1, true},
       {D::kBlinkLed, ControlKind::Combo, nullptr, 14, 2, true},
       {D::kBlinkMtr, ControlKind::Combo, nullptr, 14, 3, true},
       {D::kChipMode, ControlKind::Combo, nullptr, 14, 4, true},
       {1882, ControlKind::Combo, nullptr, 14, 0, true},
       {1883, ControlKind::Combo, nullptr, 14, 1, true},
       {1887, ControlKind::Combo, nullptr, 14, 2, true},
       {1, ControlKind::Button, "T2022.ok", 15, 3},
       {2, ControlKind::Button, "T2022.cancel", 15, 4}}};
  return t;
}

QComboBox* Combo(QWidget* d, int id) { return ui::item<QComboBox>(d, id); }

/// A blink list: "Default(No Blink)", then the rates in hertz.
QStringList BlinkRates(std::initializer_list<const char*> rates) {
  // Entry 0 is no blink, so a stored index n above 0 is the nth rate listed: for the LED list,
  // index 2 is 16 Hz.
  QStringList out{ui::T("T2022.noBlink")};
  for (const char* rate : rates) out << ui::TF("T2022.hertz", rate);
  return out;
}

// Signals are blocked so that filling the form, output format and mode combos does not run their
// handlers; OnSelchangeModeSetting in particular acts on the frame and the voice library, and
// OnInitDialog calls it once itself at the end.
void Fill(QComboBox* combo, const QStringList& entries, int selection) {
  const QSignalBlocker block(combo);
  combo->clear();
  combo->addItems(entries);
  combo->setCurrentIndex(selection >= 0 && selection < combo->count() ? selection : -1);
}

// Copies the entries in order, so a stored index selects the same entry it names in the list.
QStringList Entries(const std::vector<std::string>& entries) {
  QStringList out;
  for (const std::string& e : entries) out << ui::Q(e);
  return out;
}

// Each pair gets its own exclusive group, parented to the dialog and deleted with it, so the
// pitch-class origin and the note origin are chosen independently of each other.
void Pair(QWidget* d, int first, int second) {
  auto* group = new QButtonGroup(d);
  group->addButton(ui::item<QRadioButton>(d, first));
  group->addButton(ui::item<QRadioButton>(d, second));
}

CMainFrame* Frame(CTrillotApp& app) { return dynamic_cast<CMainFrame*>(app.GetMainFrame()); }

}  // namespace

CPreferenceDlgKZ3::CPreferenceDlgKZ3(CTrillotApp& app, IFileChooser* chooser, QWidget* parent)
    : QDialog(parent), m_app(app), m_chooser(chooser) {
  ui::TemplateBuilder::Build(this, Template2022());
  // Needs the radio buttons, so it must follow Build.
  Pair(this, kPch0, kPch1);
  Pair(this, kNoteA3, kNoteA4);
  auto* ok = ui::item<QPushButton>(this, 1);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(ui::item<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
  connect(Combo(this, kForm), &QComboBox::currentIndexChanged, this, [this] { OnSelchangeForm(); });
  connect(Combo(this, kOutputFormat), &QComboBox::currentIndexChanged, this, [this] { OnSelchangeOutputFormat(); });
  connect(Combo(this, kModeSetting), &QComboBox::currentIndexChanged, this, [this] { OnSelchangeModeSetting(); });
  // `i` is captured by value so each lambda serves its own slot; editingFinished comes on Return
  // or on losing focus, and copies the edit's text into m_folders.
  for (int i = 0; i < 4; ++i) {
    connect(ui::item<QPushButton>(this, kFolderButtons[i]), &QPushButton::clicked, this, [this, i] { OnBrowse(i); });
    connect(ui::item<QLineEdit>(this, kFolderEdits[i]), &QLineEdit::editingFinished, this,
            [this, i] { OnKillFocusFolder(i); });
  }
  OnInitDialog();
}

void CPreferenceDlgKZ3::OnInitDialog() {
  const int chipMode = m_app.GetChipMode();
  const int profile = m_app.GetOutputProfile();
  const PreferenceValues v = ReadPreferenceValues(m_app);
  // The list depends on chip mode and profile; a stored mode setting outside it leaves no
  // selection, and ReadControls then returns -1 for it.
  Fill(Combo(this, kModeSetting), Entries(ModeSettingEntries(chipMode, profile)), v.modeSetting);
  // A single entry, always selected.
  Fill(Combo(this, kOutputFormat), {ui::Q(OutputFormatEntry(profile))}, 0);
  Fill(Combo(this, kReserve), {ui::T("T2022.reserve0"), ui::T("T2022.reserve1"), ui::T("T2022.reserve2")}, v.reserve);
  QStringList widths;
  for (const char* w : {"0.1", "0.2", "0.5", "1.0", "1.5", "2.0"}) widths << ui::TF("T2022.seconds", w);
  Fill(Combo(this, kWidth), widths, v.densIndex);
  Fill(Combo(this, kForm), {ui::T("T2021.serial"), ui::T("T2021.midi")}, v.outputType);
  Fill(Combo(this, kPort), {ui::TF("T2021.com", 1), ui::TF("T2021.com", 2), ui::TF("T2021.com", 3), ui::TF("T2021.com", 4)},
       v.comPort);
  Fill(Combo(this, kBlinkLed), BlinkRates({"18", "16", "12", "8", "4"}), v.blinkLed);
  Fill(Combo(this, kBlinkMtr), BlinkRates({"2.25", "2.0", "1.5", "1.0", "0.5"}), v.blinkMtr);
  // As in the other preferences dialog, chip mode m selects entry m - 1; mode 5 has no fifth entry
  // and so shows none.
  Fill(Combo(this, kChipMode), {ui::T("T2021.kz1"), ui::T("T2021.kz2"), ui::T("T2021.kz3")}, chipMode - 1);
  Combo(this, kChipMode)->setEnabled(false);
  // Bit 0 is Copy, 1 Save, 2 Edit in both arrays; ReadControls uses the same order, so the ticks
  // come back in the slots they were read from.
  const int copyIds[3] = {kCopyCopy, kCopySave, kCopyEdit};
  const int editIds[3] = {kEditCopy, kEditSave, kEditEdit};
  for (size_t bit = 0; bit < 3; ++bit) {
    ui::item<QCheckBox>(this, copyIds[bit])->setChecked(v.copyTicks[bit]);
    ui::item<QCheckBox>(this, editIds[bit])->setChecked(v.editTicks[bit]);
  }
  // Any nonzero origin selects the second button of its pair.
  ui::item<QRadioButton>(this, v.originPch ? kPch1 : kPch0)->setChecked(true);
  ui::item<QRadioButton>(this, v.originNote ? kNoteA4 : kNoteA3)->setChecked(true);
  // m_folders is what OnOK commits, not the edits' text; the edits only show it.
  m_folders = v.folders;
  for (int i = 0; i < 4; ++i) ui::item<QLineEdit>(this, kFolderEdits[i])->setText(ui::Q(m_folders[static_cast<size_t>(i)]));

  // The profile limits apply only in chip modes 3 and 5. Profile 6 is in two lists: its reserve
  // row is hidden, compress, format, reserve and both blink combos are disabled, and the copy and
  // edit status group is hidden as well.
  if (chipMode == 3 || chipMode == 5) {
    Combo(this, kForm)->setEnabled(false);
    auto* format = Combo(this, kOutputFormat);
    format->setEnabled(profile == 5);
    if (profile == 2 || profile == 3 || profile == 8) ui::item<QWidget>(this, kCompress)->setVisible(false);
    if (profile == 4 || profile == 6) {
      ui::item<QWidget>(this, kReserveLabel)->setVisible(false);
      ui::item<QWidget>(this, kReserve)->setVisible(false);
      for (int id : {kCompress, kOutputFormat, kReserve, kBlinkMtr, kBlinkLed}) ui::item<QWidget>(this, id)->setEnabled(false);
    }
    if (profile == 1 || profile == 6 || profile == 7) {
      for (int id : {kContentsGroup, 2212, 2213, kCopyEdit, kCopySave, kCopyCopy, kEditEdit, kEditSave, kEditCopy})
        ui::item<QWidget>(this, id)->setVisible(false);
    }
    // The mode setting can be changed only while no document is open.
    Combo(this, kModeSetting)->setEnabled(m_app.GetDocument() == nullptr);
  }
  // Fill blocked the combo's signal, so the handler is run once here; opening the dialog thus
  // clears the frame's clip voice and calls the library's SetModified(0).
  OnSelchangeModeSetting();
}

void CPreferenceDlgKZ3::OnSelchangeForm() {
  const bool serial = Combo(this, kForm)->currentIndex() == 0;
  Combo(this, kPort)->setEnabled(serial);
  // Control 1887 is enabled whenever the form is not serial, including index -1.
  Combo(this, 1887)->setEnabled(!serial);
}

// Any change of output format enables the compress box again, also where a profile disabled it
// above.
void CPreferenceDlgKZ3::OnSelchangeOutputFormat() { ui::item<QWidget>(this, kCompress)->setEnabled(true); }

void CPreferenceDlgKZ3::OnSelchangeModeSetting() {
  // Skipped without a frame; the library call runs either way.
  if (CMainFrame* frame = Frame(m_app)) frame->SetClipVoiceItem(nullptr, 0);
  m_app.GetVoiceLibrary().SetModified(0);
}

void CPreferenceDlgKZ3::OnBrowse(int i) {
  // With no chooser the Browse buttons do nothing.
  if (!m_chooser) return;
  FileRequest request;
  request.kind = FileDialogKind::Folder;
  request.title = platform::Text(kBrowseTitles[i]);
  // Browsing starts from the edit's current text, which may not have reached m_folders yet.
  request.folder = ui::S(ui::item<QLineEdit>(this, kFolderEdits[i])->text());
  request.owner = this;
  const FileAnswer answer = m_chooser->Choose(request);
  // On cancel both the folder and its edit stay as they were.
  if (!answer.ok) return;
  // The whole path: a cut one would name a folder that does not exist.
  m_folders[static_cast<size_t>(i)] = answer.path;
  // setText does not emit editingFinished, which is why m_folders is set directly above.
  ui::item<QLineEdit>(this, kFolderEdits[i])->setText(ui::Q(answer.path));
}

void CPreferenceDlgKZ3::OnKillFocusFolder(int i) {
  m_folders[static_cast<size_t>(i)] = ui::S(ui::item<QLineEdit>(this, kFolderEdits[i])->text());
}

// Besides filling the values it writes m_checks as 0 or 1: slots 0 to 2 from the copy ticks, 3 to
// 5 from the edit ticks. Mode setting, output format and width keep -1 when nothing is selected;
// the other combos are clamped to 0.
PreferenceValues CPreferenceDlgKZ3::ReadControls() {
  PreferenceValues v;
  v.modeSetting = Combo(this, kModeSetting)->currentIndex();
  v.outputFormat = Combo(this, kOutputFormat)->currentIndex();
  v.reserve = std::max(0, Combo(this, kReserve)->currentIndex());
  const int copyIds[3] = {kCopyCopy, kCopySave, kCopyEdit};
  const int editIds[3] = {kEditCopy, kEditSave, kEditEdit};
  for (size_t bit = 0; bit < 3; ++bit) {
    v.copyTicks[bit] = ui::item<QCheckBox>(this, copyIds[bit])->isChecked();
    v.editTicks[bit] = ui::item<QCheckBox>(this, editIds[bit])->isChecked();
    m_checks[bit] = v.copyTicks[bit] ? 1 : 0;
    m_checks[bit + 3] = v.editTicks[bit] ? 1 : 0;
  }
  v.densIndex = Combo(this, kWidth)->currentIndex();
  v.originPch = ui::item<QRadioButton>(this, kPch1)->isChecked() ? 1 : 0;
  v.originNote = ui::item<QRadioButton>(this, kNoteA4)->isChecked() ? 1 : 0;
  v.folders = m_folders;
  v.outputType = std::max(0, Combo(this, kForm)->currentIndex());
  v.comPort = std::max(0, Combo(this, kPort)->currentIndex());
  v.blinkLed = std::max(0, Combo(this, kBlinkLed)->currentIndex());
  v.blinkMtr = std::max(0, Combo(this, kBlinkMtr)->currentIndex());
  return v;
}

void CPreferenceDlgKZ3::OnOK() {
  const PreferenceValues v = ReadControls();
  CMainFrame* frame = Frame(m_app);
  bool done = false;
  try {
    // The LED and meter values reach the frame as uint8_t, taken modulo 256; without a frame the
    // callback does nothing.
    done = CommitPreference(m_app, v, [frame](int led, int mtr) {
      if (!frame) return;
      frame->SetOptionByte1(static_cast<uint8_t>(led));
      frame->SetOptionByte2(static_cast<uint8_t>(mtr));
    });
  } catch (...) {
    // The exception is kept rather than thrown through the Qt slot that called OnOK, and DoModal
    // rethrows it after exec returns.
    m_failure = std::current_exception();
    reject();
    return;
  }
  // A false commit keeps the dialog open.
  if (done) accept();
}

int CPreferenceDlgKZ3::DoModal() {
  const int result = exec();
  // std::exchange clears m_failure before the rethrow, so a later DoModal does not throw the same
  // failure again.
  if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
  // 1 for OK, 0 for Cancel or for the close that reject gives.
  return result == QDialog::Accepted ? 1 : 0;
}

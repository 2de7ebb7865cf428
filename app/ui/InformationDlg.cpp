/*
 * Two modal dialogs edit a song's information record, a CContentsInfo that is either passed in or
 * taken from the open document, and may be null. CInformationDlg edits fourteen texts in
 * multi-line edits along with class, type, code-type and channel lists. CMFiInfoDlg edits a
 * distribution choice, a code type and five single-line texts. Each dialog builds its controls
 * from a static template, fills them in OnInitDialog and reads them back in OnOK, then calls the
 * InformationHost hooks it was given. Texts cross between the record's narrow code page and Qt
 * through FromRecord and ToRecord.
 */
#include "app/ui/InformationDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/core/TrillotApp.h"
#include "app/ui/MainFrame.h"
#include "platform/host/HostServices.h"
#include "platform/text/CodePage.h"
#include "song/document/KZ1Doc.h"
#include "uikit/TemplateBuilder.h"
#include "uikit/UiText.h"
#include "velk/ContentsInfo.h"

namespace {

using ui::ControlKind;

// Record texts are narrow text of the program's code page.
QString FromRecord(const std::string& text) {
  // When the code page cannot convert the text, it goes through ui::Q unchanged, so the field
  // still shows something.
  std::u16string wide;
  if (!platform::CodePage::Ansi()->ToUtf16(text, wide)) return ui::Q(text);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// The wide copy takes size() UTF-16 units straight from the QString buffer. If the code page
// fails, the text is stored as toStdString's UTF-8 instead.
std::string ToRecord(const QString& text) {
  std::string narrow;
  const std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  if (!platform::CodePage::Ansi()->FromUtf16(wide, narrow)) return text.toStdString();
  return narrow;
}

// This is null when the settings object is not a CTrillotApp. Each hook in Installed then does
// nothing, or, for deviceIdle, reports idle.
CTrillotApp* InstalledApp() { return dynamic_cast<CTrillotApp*>(&platform::settings()); }

// Clearing first means a refill replaces the entries rather than adding to them.
void FillCombo(QComboBox* combo, const std::vector<std::string>& entries) {
  combo->clear();
  for (const std::string& e : entries) combo->addItem(ui::Q(e));
}

// An index outside the list clears the selection. For example, index 5 in a three-entry combo
// becomes -1.
void Select(QComboBox* combo, int index) { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1); }

// This pairs a control id with the InformationTexts member it shows, so one loop in ExchangeTexts
// moves every text in either direction.
struct TextRow {
  int id;
  std::string InformationTexts::*field;
};

// Every id here must name a Custom entry of Template2037, because ExchangeTexts casts each control
// to QPlainTextEdit and uses it without a null check.
constexpr TextRow kInformationTexts[] = {
    {1445, &InformationTexts::vendor},    {1434, &InformationTexts::carrier},
    {1435, &InformationTexts::category},  {1444, &InformationTexts::title},
    {1433, &InformationTexts::artist},    {1441, &InformationTexts::lyricist},
    {1436, &InformationTexts::composer},  {1432, &InformationTexts::arranger},
    {1437, &InformationTexts::copyright}, {1438, &InformationTexts::copyrightManager},
    {2129, &InformationTexts::management}, {1439, &InformationTexts::dateCreated},
    {1440, &InformationTexts::dateRevised}, {1446, &InformationTexts::phrase}};

// The template is built once, on first use. Buttons 1 and 2 are the ids that ConnectButtons looks
// up for OK and Cancel.
const ui::DialogTemplate& Template2037() {
  static const ui::DialogTemplate t{
      CInformationDlg::kTemplateId,
      "T2037.caption",
      {{0, ControlKind::Label, "T2037.class", 0, 0},
       {CInformationDlg::kContentsClass, ControlKind::Combo, nullptr, 0, 1},
       {0, ControlKind::Label, "T2037.type", 0, 2},
       {CInformationDlg::kContentsType, ControlKind::Combo, nullptr, 0, 3},
       {0, ControlKind::Label, "T2037.code", 1, 0},
       {CInformationDlg::kCodeType, ControlKind::Combo, nullptr, 1, 1},
       {0, ControlKind::Label, "T2037.channel", 1, 2, true},
       {CInformationDlg::kChannelCondition, ControlKind::Combo, nullptr, 1, 3, true},
       {0, ControlKind::Label, "T2037.vendor", 2, 0},
       {1445, ControlKind::Custom, nullptr, 2, 1},
       {0, ControlKind::Label, "T2037.carrier", 2, 2},
       {1434, ControlKind::Custom, nullptr, 2, 3},
       {0, ControlKind::Label, "T2037.category", 3, 0},
       {1435, ControlKind::Custom, nullptr, 3, 1},
       {0, ControlKind::Label, "T2037.title", 3, 2},
       {1444, ControlKind::Custom, nullptr, 3, 3},
       {0, ControlKind::Label, "T2037.artist", 4, 0},
       {1433, ControlKind::Custom, nullptr, 4, 1},
       {0, ControlKind::Label, "T2037.words", 4, 2},
       {1441, ControlKind::Custom, nullptr, 4, 3},
       {0, ControlKind::Label, "T2037.composed", 5, 0},
       {1436, ControlKind::Custom, nullptr, 5, 1},
       {0, ControlKind::Label, "T2037.arranged", 5, 2},
       {1432, ControlKind::Custom, nullptr, 5, 3},
       {0, ControlKind::Label, "T2037.copyright", 6, 0},
       {1437, ControlKind::Custom, nullptr, 6, 1},
       {0, ControlKind::Label, "T2037.managedBy", 6, 2},
       {1438, ControlKind::Custom, nullptr, 6, 3},
       {0, ControlKind::Label, "T2037.management", 7, 0},
       {2129, ControlKind::Custom, nullptr, 7, 1},
       {0, ControlKind::Label, "T2037.dateCreated", 7, 2},
       {1439, ControlKind::Custom, nullptr, 7, 3},
       {0, ControlKind::Label, "T2037.dateRevised", 8, 0},
       {1440, ControlKind::Custom, nullptr, 8, 1},
       {2517, ControlKind::Label, "T2037.phrase", 8, 2},
       {CInformationDlg::kPhrase, ControlKind::Custom, nullptr, 8, 3},
       {2518, ControlKind::Label, "T2037.phraseInfo", 9, 2},
       {1442, ControlKind::Edit, nullptr, 10, 0, true},
       {1443, ControlKind::Edit, nullptr, 10, 1, true},
       {2199, ControlKind::Check, "T2037.edit", 10, 2, true},
       {2200, ControlKind::Check, "T2037.save", 10, 2, true},
       {2201, ControlKind::Check, "T2037.copy", 10, 2, true},
       {2202, ControlKind::Check, "T2037.edit", 10, 3, true},
       {2203, ControlKind::Check, "T2037.save", 10, 3, true},
       {2204, ControlKind::Check, "T2037.copy", 10, 3, true},
       {1, ControlKind::Button, "T2037.ok", 11, 2},
       {2, ControlKind::Button, "T2037.cancel", 11, 3}}};
  return t;
}

// This returns null for any kind other than Custom, which leaves those controls to the builder.
// Each Custom field gets a two-line edit: with a line spacing of 16 it is 2*16+10 = 42 pixels
// high. Tab moves focus instead of typing a tab character.
QWidget* MultiLineEdit(const ui::ControlSpec& spec, QWidget* owner) {
  if (spec.kind != ControlKind::Custom) return nullptr;
  auto* edit = new QPlainTextEdit(owner);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setTabChangesFocus(true);
  edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 10);
  edit->setMinimumWidth(180);
  return edit;
}

// This template has no Custom entries, which is why the constructor builds it without a factory.
const ui::DialogTemplate& Template2166() {
  static const ui::DialogTemplate t{
      CMFiInfoDlg::kTemplateId,
      "T2166.caption",
      {{0, ControlKind::Label, "T2166.distribution", 0, 0},
       {CMFiInfoDlg::kDistribution, ControlKind::Combo, nullptr, 0, 1},
       {0, ControlKind::Label, "T2166.version", 0, 2},
       {CMFiInfoDlg::kMfiVersion, ControlKind::Combo, nullptr, 0, 3},
       {CMFiInfoDlg::kCodeTypeLabel, ControlKind::Label, "T2166.code", 1, 0},
       {CMFiInfoDlg::kCodeType, ControlKind::Combo, nullptr, 1, 1},
       {0, ControlKind::Label, "T2166.title", 2, 0},
       {CMFiInfoDlg::kTitle, ControlKind::Edit, nullptr, 2, 1, false, 1, 3},
       {0, ControlKind::Label, "T2166.dateCreated", 3, 0},
       {CMFiInfoDlg::kDateCreated, ControlKind::Edit, nullptr, 3, 1},
       {0, ControlKind::Label, "T2166.copyright", 4, 0},
       {CMFiInfoDlg::kCopyright, ControlKind::Edit, nullptr, 4, 1, false, 1, 3},
       {0, ControlKind::Label, "T2166.copyrightManagement", 5, 0},
       {CMFiInfoDlg::kCopyrightManager, ControlKind::Edit, nullptr, 5, 1, false, 1, 3},
       {0, ControlKind::Label, "T2166.dataManagement", 6, 0},
       {CMFiInfoDlg::kManagement, ControlKind::Edit, nullptr, 6, 1, false, 1, 3},
       {1, ControlKind::Button, "T2166.ok", 7, 2},
       {2, ControlKind::Button, "T2166.cancel", 7, 3}}};
  return t;
}

// With no open document there is no record. The dialogs still open, but nothing is read from or
// written to a record.
CContentsInfo* DocumentRecord() {
  CKZ1Doc* doc = platform::registry().document;
  return doc ? &doc->GetContentsInfo() : nullptr;
}

// Button 1 becomes the default, so Enter runs onOk. Cancel rejects without OnOK, so neither texts
// nor lists are committed.
void ConnectButtons(QDialog* dialog, const std::function<void()>& onOk) {
  auto* ok = ui::item<QPushButton>(dialog, 1);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dialog, onOk);
  QObject::connect(ui::item<QPushButton>(dialog, 2), &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace

// Code types are remembered per profile. Profiles 1 and 7 store into the DoCoMo setting, and only
// when the maker ID is 2; on those profiles any other maker stores nothing. Every other profile
// stores into the plain setting.
InformationHost InformationHost::Installed() {
  InformationHost host;
  host.rememberCodeType = [](int value) {
    CTrillotApp* app = InstalledApp();
    if (!app) return;
    const int profile = app->GetOutputProfile();
    if (profile == 1 || profile == 7) {
      if (app->GetMakerID() == 2) app->SetInfoCodeTypeDoCoMo(value);
    } else {
      app->SetInfoCodeType(value);
    }
  };
  host.deviceIdle = [] {
    CTrillotApp* app = InstalledApp();
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr;
    // A missing app or frame counts as idle, which keeps OK enabled.
    return !frame || frame->IsDeviceIdle() != 0;
  };
  host.setModified = [] {
    if (CKZ1Doc* doc = platform::registry().document) doc->AddModifiedFlags(0);
  };
  return host;
}

// --- CInformationDlg ------------------------------------------------------------------------------

CInformationDlg::CInformationDlg(QWidget* parent, CContentsInfo* info, InformationHost host)
    : QDialog(parent),
      m_info(info ? info : DocumentRecord()),
      m_host(std::move(host)),
      m_profile(platform::settings().GetOutputProfile()),
      m_remembered(platform::settings().GetInfoCodeType()) {
  // The controls must exist before any ui::item lookup or connection below.
  ui::TemplateBuilder::Build(this, Template2037(), MultiLineEdit);
  ConnectButtons(this, [this] { OnOK(); });
  connect(ui::item<QComboBox>(this, kContentsClass), &QComboBox::currentIndexChanged, this,
          [this] { OnSelchangeContentsClass(); });
  // m_opened keeps the texts as they were at opening. ExchangeTexts restores an untouched field's
  // exact bytes from it.
  if (m_info) m_texts = TextsOf(*m_info);
  m_opened = m_texts;
  OnInitDialog();
}

int CInformationDlg::DoModal() {
  const int result = exec();
  // The texts reach the record only after acceptance. OnOK has already refreshed m_texts by then,
  // and a Cancel leaves the record's texts as they were.
  if (result == QDialog::Accepted && m_info) StoreTexts(*m_info, m_texts);
  return result;
}

void CInformationDlg::ExchangeTexts(bool toControls) {
  for (const TextRow& row : kInformationTexts) {
    auto* edit = ui::item<QPlainTextEdit>(this, row.id);
    if (toControls) {
      edit->setPlainText(FromRecord(m_texts.*row.field));
      // m_shown stores what the edit returns, not what was set. On OK, an unedited field then
      // compares equal to itself even if the edit changed its form.
      m_shown[row.id] = edit->toPlainText();
    } else if (edit->toPlainText() == m_shown[row.id]) {
      // Untouched text keeps its bytes, line breaks and all.
      m_texts.*row.field = m_opened.*row.field;
    } else {
      // A multi-line edit ends its lines with LF: typed breaks take the record's form.
      m_texts.*row.field = WithRecordLineBreaks(ToRecord(edit->toPlainText()), m_opened.*row.field, m_opened);
    }
  }
}

void CInformationDlg::FillCodeTypes() {
  auto* code = ui::item<QComboBox>(this, kCodeType);
  // The current choice is kept across the refill. If the new list is shorter, Select clears it.
  const int keep = code->currentIndex();
  // Blocking signals keeps clear and addItem from firing currentIndexChanged while the list is
  // rebuilt.
  const QSignalBlocker block(code);
  FillCombo(code, InformationListsFor(m_profile).codeTypes);
  Select(code, keep);
}

void CInformationDlg::OnInitDialog() {
  ExchangeTexts(true);
  const InformationLists lists = InformationListsFor(m_profile);
  auto* cls = ui::item<QComboBox>(this, kContentsClass);
  auto* type = ui::item<QComboBox>(this, kContentsType);
  auto* code = ui::item<QComboBox>(this, kCodeType);
  auto* channel = ui::item<QComboBox>(this, kChannelCondition);
  {
    // The class combo is blocked here and again when selecting, so the handler connected in the
    // constructor does not refill the code types in the middle of setup.
    const QSignalBlocker block(cls);
    FillCombo(cls, lists.classes);
  }
  FillCombo(type, lists.types);
  FillCombo(code, lists.codeTypes);
  std::vector<std::string> channelTypes;
  // This gives five channel entries, one formatted from the same text for each of t = 0 to 4.
  for (int t = 0; t <= 4; ++t) channelTypes.push_back(platform::Format(platform::Text("T2037.channelType"), t));
  FillCombo(channel, channelTypes);
  const CContentsInfo empty;
  // With no record, an empty CContentsInfo stands in, so OpenInformation always receives a record.
  const InformationOpening open = OpenInformation(m_info ? *m_info : empty, m_profile, m_remembered);
  {
    const QSignalBlocker block(cls);
    Select(cls, open.classIndex);
  }
  Select(type, open.typeIndex);
  Select(code, open.codeIndex);
  Select(channel, open.channelIndex);
  // The record's own code type replaces the remembered one only when a record exists. The host is
  // then told, so the setting follows.
  if (open.remember && m_info) {
    m_remembered = m_info->GetTextCodeType();
    if (m_host.rememberCodeType) m_host.rememberCodeType(m_remembered);
  }
  // The phrase field and its two labels show or hide together.
  for (int id : {kPhrase, 2517, 2518}) ui::item<QWidget>(this, id)->setVisible(open.phraseShown);
  cls->setEnabled(open.classEnabled);
  type->setEnabled(open.typeEnabled);
  code->setEnabled(open.codeEnabled);
  // OK stays enabled when there is no deviceIdle hook. Otherwise it follows the hook's answer at
  // opening.
  ui::item<QPushButton>(this, 1)->setEnabled(!m_host.deviceIdle || m_host.deviceIdle());
}

void CInformationDlg::OnSelchangeContentsClass() { FillCodeTypes(); }

void CInformationDlg::OnOK() {
  // The texts are read back first so that m_texts is current before DoModal stores it.
  ExchangeTexts(false);
  if (m_info) {
    // CommitInformation returns a negative value when there is no code type to remember.
    const int remember = CommitInformation(*m_info, m_profile, ui::item<QComboBox>(this, kContentsClass)->currentIndex(),
                                           ui::item<QComboBox>(this, kContentsType)->currentIndex(),
                                           ui::item<QComboBox>(this, kCodeType)->currentIndex(),
                                           ui::item<QComboBox>(this, kChannelCondition)->currentIndex(), m_remembered);
    if (remember >= 0 && m_host.rememberCodeType) m_host.rememberCodeType(remember);
  }
  // The document is marked modified even when the dialog had no record.
  if (m_host.setModified) m_host.setModified();
  accept();
}

// --- CMFiInfoDlg ----------------------------------------------------------------------------------

CMFiInfoDlg::CMFiInfoDlg(QWidget* parent, CContentsInfo* info, InformationHost host)
    : QDialog(parent),
      m_info(info ? info : DocumentRecord()),
      m_host(std::move(host)),
      m_profile(platform::settings().GetOutputProfile()),
      m_makerId(platform::settings().GetMakerID()),
      m_remembered(platform::settings().GetInfoCodeTypeDoCoMo()) {
  // This builds with no factory, since this template has no Custom controls.
  ui::TemplateBuilder::Build(this, Template2166());
  ConnectButtons(this, [this] { OnOK(); });
  // These limits count QString characters, which is not the same as bytes after ToRecord.
  ui::item<QLineEdit>(this, kTitle)->setMaxLength(static_cast<int>(kMfiTitleLimit));
  ui::item<QLineEdit>(this, kDateCreated)->setMaxLength(static_cast<int>(kMfiDateLimit));
  const CContentsInfo empty;
  // OpenMfi must fill m_fields before OnInitDialog reads them into the controls.
  m_fields = OpenMfi(m_info ? *m_info : empty, m_profile, m_makerId, m_remembered);
  OnInitDialog();
}

// Everything is committed in OnOK, so nothing remains to do once exec returns.
int CMFiInfoDlg::DoModal() { return exec(); }

void CMFiInfoDlg::OnInitDialog() {
  auto* distribution = ui::item<QComboBox>(this, kDistribution);
  FillCombo(distribution, {platform::Text("T2166.allow"), platform::Text("T2166.prohibit")});
  // This uses setCurrentIndex, not Select, so a value of -1 leaves the combo with nothing
  // selected.
  distribution->setCurrentIndex(m_fields.distribution);
  auto* version = ui::item<QComboBox>(this, kMfiVersion);
  // The version list has a single entry that cannot be changed. It is shown only for information.
  FillCombo(version, {MfiVersionText(m_profile, m_makerId)});
  version->setCurrentIndex(0);
  version->setEnabled(false);
  auto* code = ui::item<QComboBox>(this, kCodeType);
  FillCombo(code, {"Shift-JIS", "UCS-2", "UTF-8"});
  // Without a code type, the combo and its label are hidden. OnOK still reads the combo's index,
  // which then stays at the first entry set by FillCombo.
  if (MfiHasCodeType(m_profile, m_makerId)) {
    Select(code, m_fields.codeIndex);
    if (m_info) {
      m_remembered = m_fields.remember;
      if (m_host.rememberCodeType) m_host.rememberCodeType(m_remembered);
    }
  } else {
    code->setVisible(false);
    ui::item<QWidget>(this, kCodeTypeLabel)->setVisible(false);
  }
  // This table has to match the one in OnOK so that each field goes back to the control it came
  // from.
  const std::pair<int, std::string*> texts[] = {{kTitle, &m_fields.title},
                                                {kDateCreated, &m_fields.dateCreated},
                                                {kCopyright, &m_fields.copyright},
                                                {kCopyrightManager, &m_fields.copyrightManager},
                                                {kManagement, &m_fields.management}};
  for (auto [id, text] : texts) ui::item<QLineEdit>(this, id)->setText(FromRecord(*text));
  ui::item<QPushButton>(this, 1)->setEnabled(!m_host.deviceIdle || m_host.deviceIdle());
}

void CMFiInfoDlg::OnOK() {
  // Only index 1 means 1. Every other index, including -1, stores 0.
  m_fields.distribution = ui::item<QComboBox>(this, kDistribution)->currentIndex() == 1 ? 1 : 0;
  m_fields.codeIndex = ui::item<QComboBox>(this, kCodeType)->currentIndex();
  const std::pair<int, std::string*> texts[] = {{kTitle, &m_fields.title},
                                                {kDateCreated, &m_fields.dateCreated},
                                                {kCopyright, &m_fields.copyright},
                                                {kCopyrightManager, &m_fields.copyrightManager},
                                                {kManagement, &m_fields.management}};
  // Every field is converted back to the record's code page, even if it was not edited.
  for (auto [id, text] : texts) *text = ToRecord(ui::item<QLineEdit>(this, id)->text());
  if (m_info) {
    // CommitMfi returns a code type to remember, or a negative value for none.
    const int remember = CommitMfi(*m_info, m_fields, m_profile, m_makerId, m_remembered);
    if (remember >= 0 && m_host.rememberCodeType) m_host.rememberCodeType(remember);
  }
  if (m_host.setModified) m_host.setModified();
  accept();
}

#include "app/ui/ScreenshotTable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "app/core/BatchNotes.h"
#include "app/core/MessageStyle.h"
#include "app/core/TrillotApp.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/AnalysisTools.h"
#include "app/ui/BusyBitmapDlg.h"
#include "app/ui/InformationDlg.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PolyscanDlg.h"
#include "app/ui/PreferenceDlg.h"
#include "app/ui/PreferenceDlgKZ3.h"
#include "app/ui/QtFileChooser.h"
#include "app/ui/SongWindowSetup.h"
#include "app/ui/SplashWnd.h"
#include "platform/host/HostServices.h"
#include "platform/io/Paths.h"
#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"
#include "song/GMNames.h"
#include "song/Voice2.h"
#include "song/Voice2List.h"
#include "song/VoiceBank.h"
#include "song/VoiceItem.h"
#include "song/VoiceLibrary.h"
#include "song/VoiceTable1.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DialogTemplate.h"
#include "uikit/EnglishWords.h"
#include "uikit/FileDialogWithPanel.h"
#include "uikit/InterfaceLanguage.h"
#include "uikit/QtMessagePresenter.h"
#include "uikit/TextFitCheck.h"
#include "uikit/UiText.h"
#include "uikit/VisibleTexts.h"
#include "views/ViewScreenshots.h"
#include "voice/ui/KZxVoiceEditDlg.h"
#include "voice/ui/VoiceScreenshots.h"

namespace {

/// The smallest screen the windows are made for.
constexpr QSize kScreenLimit(1280, 720);

/// The folder the file dialogs show: the run's own, with a subfolder, a song and a voice file,
/// so that every dialog lists entries with their kinds, sizes and dates.
QString g_sampleFolder;

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool FillSampleFolder(const QString& folder) {
  // One note of a format-0 Standard MIDI File.
  static const char kSong[] = "MThd\0\0\0\6\0\0\0\1\x01\xE0MTrk\0\0\0\x0D"
                              "\0\x90\x3C\x64\x83\x60\x80\x3C\0\0\xFF\x2F\0";
  static const char kVoices[16] = {};
  return QDir(folder).mkdir(QStringLiteral("Voices")) &&
         WriteFile(folder + QStringLiteral("/Demo.mid"), QByteArray(kSong, sizeof kSong - 1)) &&
         WriteFile(folder + QStringLiteral("/Demo.vkz"), QByteArray(kVoices, sizeof kVoices));
}

/// Runs a file dialog with its option panel as its command sets it up.
QWidget* FileDialog(FileDialogKind kind) {
  QtFileChooser::RunSample(kind, g_sampleFolder);
  return nullptr;
}

QWidget* AboutBox() {
  CAboutDlg about;
  about.exec();
  return nullptr;
}

/// Shows a message box of the program through the window presenter.
QWidget* ShowMessageBox(int id) {
  const auto text = platform::strings().Find(id);
  ui::QtMessagePresenter presenter;
  presenter.Present(text ? std::string(*text) : std::string(), GetMessageStyle(id), 0);
  return nullptr;
}

/// Runs the voice editor on a voice of the library's bank 124/1 (PCM: the PCM page comes first).
QWidget* ShowVoiceEditor(bool pcm) {
  CVoiceItem voice;
  voice.SetBankMsb(124);
  voice.SetBankLsb(1);
  voice.SetProgram(pcm ? 1 : 0);
  voice.SetAlgorithm(pcm ? 0 : 4);
  voice.SetName(pcm ? "PCM-001" : "FM-001");
  voice.SetPcmFlag(pcm ? 1 : 0);
  CKZxVoiceEditDlg sheet(ui::T("vedit.caption"), nullptr, 0, VoiceEditShell{});
  sheet.Init(voice, 1);
  sheet.DoModal();
  return nullptr;
}

/// The check dialog after a check of the open song in Mode 1.
QWidget* PolyscanAfterCheck() {
  CPolyscanDlg check;
  ui::item<QComboBox>(&check, CPolyscanDlg::kMode)->setCurrentIndex(1);
  check.OnCheck();
  check.exec();
  return nullptr;
}

QWidget* PreferenceKZ3() {
  auto* app = dynamic_cast<CTrillotApp*>(&platform::settings());
  if (!app) return nullptr;
  CPreferenceDlgKZ3 preference(*app, nullptr);
  preference.exec();
  return nullptr;
}

QWidget* PreferenceKZ12() {
  auto* app = dynamic_cast<CTrillotApp*>(&platform::settings());
  if (!app) return nullptr;
  CPreferenceDlg preference(*app);
  preference.exec();
  return nullptr;
}

QWidget* InformationBox() {
  CInformationDlg info;
  info.DoModal();
  return nullptr;
}

QWidget* MfiInformationBox() {
  CMFiInfoDlg info;
  info.DoModal();
  return nullptr;
}

/// Where the run writes what does not fit: texts cut off by their widgets, windows too big.
QFile* g_fitReport = nullptr;

/// The cells of the shown lists and tables of `window` whose text is cut: the cell needs more
/// width than it has (a column too narrow for a date, a side bar for a place). A cell that only
/// runs past the edge of its view can be scrolled to.
std::vector<ui::TextFitProblem> CutCells(const QWidget* window) {
  std::vector<ui::TextFitProblem> problems;
  for (const QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
    const QAbstractItemModel* model = view->model();
    if (!model || !view->isVisibleTo(window) || view->window() != window) continue;
    const QRect shown = view->viewport()->rect();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
      for (int column = 0; column < model->columnCount(root); ++column) {
        const QModelIndex index = model->index(row, column, root);
        const QString text = index.data().toString();
        // A hidden column, or a row scrolled out of sight, has no part shown.
        const QRect cell = view->visualRect(index);
        if (text.isEmpty() || !cell.intersects(shown)) continue;
        const int need = view->sizeHintForIndex(index).width();
        if (need <= cell.width()) continue;
        const QString name = view->objectName().isEmpty() ? view->metaObject()->className() : view->objectName();
        problems.push_back({name, QStringLiteral("cell"), text, need, cell.width()});
      }
    }
  }
  return problems;
}

/// Writes the lines of what in `w` does not fit to the fit report.
void CheckFit(QWidget* w, const QString& path, bool squeezed) {
  if (!g_fitReport) return;
  const QString file = QFileInfo(path).fileName();
  QString lines;
  if (!squeezed) {
    for (const ui::TextFitProblem& p : ui::TextFitCheck::Window(w)) lines += file + ": " + p.Describe() + "\n";
    for (const ui::TextFitProblem& p : CutCells(w)) lines += file + ": " + p.Describe() + "\n";
  }
  // A window with a title bar says what it is.
  if (!(w->windowFlags() & Qt::FramelessWindowHint) && w->windowTitle().isEmpty())
    lines += file + ": window has no caption\n";
  if (!ui::TextFitCheck::Fits(w, kScreenLimit)) {
    const QSize size = ui::TextFitCheck::FrameSize(w);
    lines += QStringLiteral("%1: window %2 x %3 exceeds %4 x %5\n")
                 .arg(file)
                 .arg(size.width())
                 .arg(size.height())
                 .arg(kScreenLimit.width())
                 .arg(kScreenLimit.height());
  }
  g_fitReport->write(lines.toUtf8());
}

/// Where the run lists every text each window shows, and, in the Chinese interface, every text
/// that still reads as English.
QFile* g_textReport = nullptr;
QFile* g_englishReport = nullptr;

QString FixedName(const char* bytes, size_t size) {
  return QString::fromLocal8Bit(bytes, static_cast<qsizetype>(strnlen(bytes, size))).trimmed();
}

/// The names the program holds as data, which read the same in every language: the voices of
/// the library and of the song, and the General MIDI names.
QSet<QString> DataNames() {
  QSet<QString> names;
  for (int lsb = 0; lsb < 128; ++lsb) {
    for (int program = 0; program < 128; ++program) {
      if (const char* n = GetGMProgramName(0, static_cast<uint8_t>(lsb), static_cast<uint8_t>(program))) names << n;
    }
  }
  for (int key = 0; key < 128; ++key) {
    if (const char* n = GetGMDrumName(0, 0, 0, static_cast<uint8_t>(key))) names << n;
  }
  if (CVoiceLibrary* library = platform::registry().voiceLibrary) {
    CVoiceBankIter items(library->GetVoiceBank());
    while (const CVoiceItem* item = items.NextItem()) names << FixedName(item->GetName(), 16);
    CVoice2ListIter voices(library->GetVoice2List());
    while (const CVoice2* voice = voices.NextVoice())
      names << FixedName(reinterpret_cast<const char*>(voice->GetName()), CVoice2::kNameSize);
    for (int flag : {0, 1}) {
      for (int i = 0; i < CVoiceTable1::kEntryCount; ++i)
        names << FixedName(reinterpret_cast<const char*>(library->GetVoiceTableEntry(flag, i)), 16);
    }
  }
  if (CKZ1Doc* doc = platform::registry().document) {
    for (int i = 0; i < doc->GetVoiceItemCount(); ++i) {
      if (const CVoiceItem* item = doc->GetVoiceItem(i)) names << FixedName(item->GetName(), 16);
    }
  }
  names.remove(QString());
  return names;
}

/// What a file dialog lists: the entries of its folder and the places of its side bar.
QSet<QString> FileNamesOf(QWidget* w) {
  QSet<QString> names;
  auto* dialog = qobject_cast<QFileDialog*>(w);
  if (!dialog) return names;
  for (const QString& entry : dialog->directory().entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) names << entry;
  for (const QUrl& place : dialog->sidebarUrls()) names << QFileInfo(place.toLocalFile()).fileName();
  names << QDir::home().dirName();
  return names;
}

void CheckTexts(QWidget* w, const QString& path) {
  if (!g_textReport) return;
  static const QSet<QString> kept = ui::EnglishWords::KeptAbbreviations();
  const QString file = QFileInfo(path).fileName();
  // Voice and file names are data; the library and the song are read anew for each window.
  const QSet<QString> data = g_englishReport ? DataNames() + FileNamesOf(w) : QSet<QString>();
  QString shown;
  QString english;
  for (const QString& text : ui::VisibleTexts::Window(w)) {
    shown += file + ": " + text + "\n";
    if (!g_englishReport || data.contains(text.trimmed())) continue;
    const QStringList words = ui::EnglishWords::In(text, kept);
    if (!words.isEmpty()) english += QStringLiteral("%1: \"%2\" (%3)\n").arg(file, text, words.join(QLatin1Char(' ')));
  }
  g_textReport->write(shown.toUtf8());
  if (g_englishReport) g_englishReport->write(english.toUtf8());
}

bool Save(QWidget* w, const QString& path, bool squeezed = false) {
  CheckFit(w, path, squeezed);
  CheckTexts(w, path);
  return w->grab().save(path, "PNG");
}

/// The program's main window, shown at its own size.
QWidget* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("CMainFrame")) {
      w->show();
      return w;
    }
  }
  return nullptr;
}

/// The main window of 800 x 600 with nine children after Window > Cascade (every title bar in
/// sight) or Window > Tile (a grid), the children of the slots `minimised` minimised first, after
/// Window > Tile where `tiledFirst`.
QWidget* MainWindowArranged(int command, std::initializer_list<int> minimised = {},
                            bool tiledFirst = false) {
  auto* frame = dynamic_cast<CMainFrame*>(MainWindow());
  if (!frame) return nullptr;
  frame->OpenToolWindow(CMainFrame::kPianoRoll, 1003);
  frame->OpenToolWindow(CMainFrame::kEventList, 1001);
  // Voice List, Voice Assign Map, Stream PCM Assign Map, Event Density, STM Size
  for (int id : {32800, 32798, 32796, 32805, 32831}) frame->Router().Dispatch(id);
  // File Access Log, which would close again
  if (!frame->BuiltSlot(CMainFrame::kAccessLog)) frame->Router().Dispatch(40980);
  frame->resize(800, 600);
  // Each picture starts from nine open children, whatever the one before minimised.
  if (QMdiArea* area = frame->MdiArea()) {
    for (QMdiSubWindow* child : area->subWindowList())
      if (child->isMinimized()) child->showNormal();
  }
  if (tiledFirst) {
    QApplication::processEvents();
    frame->Router().Dispatch(57651);
  }
  for (int slot : minimised)
    if (ui::IToolWindow* child = frame->BuiltSlot(slot)) child->Widget()->showMinimized();
  QApplication::processEvents();
  frame->Router().Dispatch(command);
  return frame;
}

void Close(QWidget* w) {
  if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
  else w->close();
}

void SaveAndClose(QWidget* w, const QString& path, bool& saved) {
  saved = Save(w, path);
  Close(w);
}

/// Grabs the modal widget once it is up (it may take a few turns of its loop), then closes it.
/// A file dialog is grabbed once it lists its folder: its entries with their kinds and dates.
void GrabModalWhenUp(const QString& path, bool& saved, int triesLeft) {
  QTimer::singleShot(triesLeft == 50 ? 0 : 20, [path, &saved, triesLeft] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) {
      if (triesLeft > 0) GrabModalWhenUp(path, saved, triesLeft - 1);
      return;
    }
    auto* dialog = dynamic_cast<ui::FileDialogWithPanel*>(w);
    if (!dialog) {
      SaveAndClose(w, path, saved);
      return;
    }
    QPointer<QWidget> alive(w);
    dialog->WhenListed([alive, path, &saved] {
      // The list's own follow-ups (its sorting, its column sizes) run before it is read.
      QTimer::singleShot(0, [alive, path, &saved] {
        QCoreApplication::processEvents();
        if (alive) SaveAndClose(alive, path, saved);
      });
    });
  });
}

}  // namespace

const std::vector<ScreenshotRow>& ScreenshotRows() {
  static const std::vector<ScreenshotRow> rows = {
      {"file-dialog-2024.png", "CSMFLoadDlg", true, [] { return FileDialog(FileDialogKind::SmfLoad); }},
      {"file-dialog-2010.png", "CFileDialogPlusComment", true, [] { return FileDialog(FileDialogKind::Comment); }},
      {"file-dialog-2012.png", "CKZ1LoadDlg", true, [] { return FileDialog(FileDialogKind::Kz1Load); }},
      {"file-dialog-2023.png", "CVELKLoadDlg", true, [] { return FileDialog(FileDialogKind::VelkLoad); }},
      {"file-dialog-2011.png", "CKZxSaveKZ3VELKFileDlg", true, [] { return FileDialog(FileDialogKind::SaveVelk); }},
      {"file-dialog-2025.png", "CKZxSounfFileDlg", true, [] { return FileDialog(FileDialogKind::SoundFile); }},
      {"about-box.png", "CTrillotApp::OnAppAbout", true, [] { return AboutBox(); }},
      {"startup-2543.png", "CSplashWnd::Show", false, [] { return CSplashWnd::ShowPicture(5); }},
      {"startup-2544.png", "CSplashWnd::Show", false, [] { return CSplashWnd::ShowPicture(6); }},
      {"busy-picture-0.png", "CBusyBitmapDlg(0)", false, [] { return new CBusyBitmapDlg(0); }},
      {"message-7091.png", "ShowMessage(7091)", true, [] { return ShowMessageBox(7091); }},
      {"event-list.png", "CEListFrm (All)", false, [] { return OpenEventListForScreenshot(); }},
      {"piano-roll.png", "CPRollFrm", false, [] { return OpenPianoRollForScreenshot(); }},
      {"text-score.png", "CKZ1TextScoreFrm after R", false, [] { return OpenTextScoreForScreenshot(); }},
      {"voice-change.png", "CVoiceChangeDlg", true, [] { return RunVoiceChangeForScreenshot(); }},
      {"voice-index.png", "CVoiceIndexDlg", true, [] { return RunVoiceIndexForScreenshot(); }},
      {"main-window.png", "CMainFrame", false, [] { return MainWindow(); }, true},
      {"voice-edit-fm.png", "CKZxVoiceEditDlg::DoModal (FM voice)", true, [] { return ShowVoiceEditor(false); }},
      {"voice-edit-pcm.png", "CKZxVoiceEditDlg::DoModal (PCM voice)", true, [] { return ShowVoiceEditor(true); }},
      {"voice-assign-map.png", "CVAMFrm (output profile 2)", false, [] { return OpenVoiceAssignMapForScreenshot(2); }},
      {"voice-assign-map-phrase.png", "CVAMFrm (output profile 4)", false,
       [] { return OpenVoiceAssignMapForScreenshot(4); }},
      {"direct-play.png", "CKZxDirectPlayFrm", false, [] { return OpenDirectPlayForScreenshot(); }},
      {"voice-edit-2op.png", "CVoiceEditDlg (Extended bank)", true,
       [] { return RunVoiceEdit2OpForScreenshot(); }},
      {"stream-pcm-map.png", "CAAMFrm", false, [] { return OpenStreamPcmMapForScreenshot(); }},
      {"voice-list-1.png", "CVListFrm", false, [] { return OpenVoiceListForScreenshot(1); }},
      {"voice-list-2.png", "CVListFrmKZ2", false, [] { return OpenVoiceListForScreenshot(2); }},
      {"voice-list-3.png", "CVListFrmKZ3", false, [] { return OpenVoiceListForScreenshot(3); }},
      {"voice-edit-kz2.png", "CVoiceEditDlgKZ2::DoModal (4-operator library voice)", true,
       [] { return RunGen2VoiceEditForScreenshot(); }},
      {"file-dialog-2276.png", "CKZ3ImportVKZFileDlg", true, [] { return FileDialog(FileDialogKind::BankImport); }},
      {"polyscan.png", "CPolyscanDlg after Check (Mode 1)", true, [] { return PolyscanAfterCheck(); }},
      {"preference-2022.png", "CPreferenceDlgKZ3 (Preference, chip mode 3)", true, [] { return PreferenceKZ3(); }},
      {"preference-2021.png", "CPreferenceDlg (Preference, chip modes 1 and 2)", true, [] { return PreferenceKZ12(); }},
      {"information-2037.png", "CInformationDlg::DoModal", true, [] { return InformationBox(); }},
      {"information-2166.png", "CMFiInfoDlg::DoModal", true, [] { return MfiInformationBox(); }},
      {"event-density.png", "CKZ3EventDensFrm (limit 1000)", false,
       [] { return OpenToolWindowForScreenshot("CKZ3EventDensFrm", 1016, 1000); }},
      {"stm-size.png", "CKZ3STMSizeFrm (limit 8000)", false,
       [] { return OpenToolWindowForScreenshot("CKZ3STMSizeFrm", 1017, 8000); }},
      {"access-log.png", "CKZxAccessLogFrm", false,
       [] { return OpenToolWindowForScreenshot("CKZxAccessLogFrm", 2551, 0); }},
      {"velocity-change.png", "CVelocityChangeDlg", false,
       [] { return OpenToolWindowForScreenshot("CVelocityChangeDlg", 2493, 0); }},
      {"wave-panpot.png", "CWavePanDlg", true, [] { return RunWavePanForScreenshot(); }},
      {"song-window.png", "CChildFrame (region on)", false, [] { return OpenSongWindowForScreenshot(); }},
      {"mixer-4.png", "CMixerDlg", false, [] { return OpenMixerForScreenshot(false); }},
      {"mixer-16.png", "CMixer16Dlg", false, [] { return OpenMixerForScreenshot(true); }},
      {"region-edit.png", "CRegionEditDlg (Duplicate)", true, [] { return RunRegionEditForScreenshot(); }},
      {"transpose.png", "CTransposeDlg", true, [] { return RunTransposeForScreenshot(); }},
      {"channel-status.png", "CChannelStatusDlg", true, [] { return RunChannelStatusForScreenshot(); }},
      {"main-window-cascade.png", "CMainFrame after Window > Cascade", false,
       [] { return MainWindowArranged(57650); }, true},
      {"main-window-tile.png", "CMainFrame after Window > Tile", false, [] { return MainWindowArranged(57651); },
       true, true},
      {"main-window-tile-minimised.png", "CMainFrame after Window > Tile, the piano roll minimised", false,
       [] { return MainWindowArranged(57651, {CMainFrame::kPianoRoll}); }, true, true},
      {"main-window-cascade-minimised.png",
       "CMainFrame after Window > Tile, four children minimised, then Window > Cascade", false,
       [] {
         return MainWindowArranged(57650,
                                   {CMainFrame::kPianoRoll, CMainFrame::kEventList, CMainFrame::kVoiceAssignMap,
                                    CMainFrame::kStreamPcmAssignMap},
                                   true);
       },
       true, true},
  };
  return rows;
}

namespace {

/// One line of the run on `err`, in the user-interface language.
void Say(std::FILE* err, const char* key, const char* english, const QString& name = {},
         const std::string& detail = {}) {
  const std::string line =
      platform::Format(ProgramText(key, english), platform::PrintableName(name.toStdString()), detail);
  std::fprintf(err, "Trillot: %s\n", line.c_str());
}

}  // namespace

int RenderScreenshots(const QString& folder, std::FILE* err) {
  QDir().mkpath(folder);
  QFile index(folder + "/index.txt");
  if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    Say(err, "program.cannotWrite", "cannot write %s", index.fileName());
    return 1;
  }
  QFile fit(folder + "/" + kFitReportFile);
  if (!fit.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    Say(err, "program.cannotWrite", "cannot write %s", fit.fileName());
    return 1;
  }
  QFile texts(folder + "/" + kTextReportFile);
  QFile english(folder + "/" + kEnglishReportFile);
  if (!texts.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
      !english.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    Say(err, "program.cannotWriteReports", "cannot write the text reports in %s", folder);
    return 1;
  }
  // The file dialogs show a folder of the run's own, and keep their state (view, column widths,
  // places) in it rather than in the user's: the pictures do not depend on earlier runs.
  const QTemporaryDir work;
  const QString samples = work.path() + QStringLiteral("/Songs");
  if (!work.isValid() || !QDir().mkdir(samples) || !FillSampleFolder(samples)) {
    Say(err, "program.noSampleFolder", "cannot make the file dialogs' sample folder");
    return 1;
  }
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
  g_sampleFolder = samples;
  g_fitReport = &fit;
  g_textReport = &texts;
  // English in the English interface is what it should be.
  g_englishReport = ui::IsChineseInterface() ? &english : nullptr;
  int status = 0;
  for (const ScreenshotRow& row : ScreenshotRows()) {
    const QString path = folder + "/" + row.file;
    index.write(QByteArray(row.file) + "\n");
    bool saved = false;
    if (row.modal) {
      GrabModalWhenUp(path, saved, 50);
      row.open();
    } else if (row.borrowed) {
      if (QWidget* w = row.open()) {
        QApplication::processEvents();
        saved = Save(w, path, row.squeezed);
      }
    } else {
      std::unique_ptr<QWidget> w(row.open());
      if (w) {
        w->show();
        QApplication::processEvents();
        saved = Save(w.get(), path);
      }
    }
    if (!saved) {
      Say(err, "program.noPicture", "no picture of %s (%s)", QString::fromUtf8(row.file), row.opens);
      status = 1;
    }
  }
  g_fitReport = nullptr;
  g_textReport = nullptr;
  g_englishReport = nullptr;
  g_sampleFolder.clear();
  return status;
}

// Tests of the file dialog with a panel: its list names kinds and writes sizes and dates in the
// interface's language and locale with room for them, its side bar has room for its places, and
// it says when it has listed its folder.
#include "uikit/FileDialogWithPanel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"
#include "uikit/FileListTexts.h"

namespace {

/// Listing a folder takes Qt's file-info thread a moment: this only keeps a broken listing from
/// hanging the test.
constexpr int kListingLimitMs = 60 * 1000;

/// A folder with a subfolder and a song.
class SongFolder {
 public:
  SongFolder() {
    QDir(Path()).mkdir(QStringLiteral("Voices"));
    QFile song(Path("Demo.mid"));
    if (song.open(QIODevice::WriteOnly)) song.write(QByteArray(35, '\0'));
  }
  QString Path(const QString& name = QString()) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }

 private:
  QTemporaryDir m_dir;
};

/// Qt keeps a file dialog's state (view, column widths, side-bar width) in its settings: this
/// program keeps them in a folder of its own, and the next dialog starts with a detail list and
/// a side bar narrower than any place.
void StartWithNarrowSideBar() {
  static const QTemporaryDir folder;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
  QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
  qt.beginGroup(QStringLiteral("FileDialog"));
  qt.setValue(QStringLiteral("viewMode"), QStringLiteral("Detail"));
  qt.setValue(QStringLiteral("sidebarWidth"), 20);
  // The places Qt starts with: the computer and the home folder.
  qt.setValue(QStringLiteral("shortcuts"),
              QStringList{QStringLiteral("file:"), QUrl::fromLocalFile(QDir::homePath()).toString()});
}

/// The default locale for one test, the previous one restored after it.
class DefaultLocale {
 public:
  explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~DefaultLocale() { QLocale::setDefault(m_saved); }
  DefaultLocale(const DefaultLocale&) = delete;
  DefaultLocale& operator=(const DefaultLocale&) = delete;

 private:
  QLocale m_saved;
};

ui::FileDialogWithPanel* OpenDialog(const QString& folder) {
  auto* dialog = new ui::FileDialogWithPanel(nullptr, true, QStringLiteral("mid"), QString(), 0,
                                             QStringLiteral("Standard MIDI File (*.mid)|*.mid||"));
  dialog->setDirectory(folder);
  return dialog;
}

std::string S(const QString& text) { return text.toStdString(); }

bool WaitUntilListed(ui::FileDialogWithPanel& dialog) {
  bool listed = false;
  dialog.WhenListed([&listed] { listed = true; });
  if (!QTest::qWaitFor([&listed] { return listed; }, kListingLimitMs)) return false;
  // The list's own follow-ups: its sorting and its column sizes.
  QCoreApplication::processEvents();
  return true;
}

/// The texts of the row of `name` in the dialog's detail list, one per column.
QStringList Row(const QTreeView& list, const QString& name) {
  const QAbstractItemModel* model = list.model();
  for (int row = 0; row < model->rowCount(list.rootIndex()); ++row) {
    if (model->index(row, 0, list.rootIndex()).data().toString() != name) continue;
    QStringList texts;
    for (int column = 0; column < model->columnCount(list.rootIndex()); ++column)
      texts << model->index(row, column, list.rootIndex()).data().toString();
    return texts;
  }
  return {};
}

/// The cells of a list that show less than their text needs.
QStringList CutCells(const QAbstractItemView& view) {
  QStringList cut;
  const QAbstractItemModel* model = view.model();
  for (int row = 0; row < model->rowCount(view.rootIndex()); ++row) {
    for (int column = 0; column < model->columnCount(view.rootIndex()); ++column) {
      const QModelIndex index = model->index(row, column, view.rootIndex());
      const QString text = index.data().toString();
      const int need = view.sizeHintForIndex(index).width();
      const int have = view.visualRect(index).width();
      if (!text.isEmpty() && need > have) cut << QStringLiteral("%1 (%2 of %3 px)").arg(text).arg(have).arg(need);
    }
  }
  return cut;
}

TEST(FileDialogWithPanel, SaysWhenItHasListedItsFolder) {
  const SongFolder folder;
  std::unique_ptr<ui::FileDialogWithPanel> dialog(OpenDialog(folder.Path()));
  EXPECT_FALSE(dialog->IsListed());
  ASSERT_TRUE(WaitUntilListed(*dialog));
  EXPECT_TRUE(dialog->IsListed());
  bool now = false;
  dialog->WhenListed([&now] { now = true; });
  EXPECT_TRUE(now);
  // Another folder is listed anew.
  dialog->setDirectory(folder.Path("Voices"));
  EXPECT_FALSE(dialog->IsListed());
  ASSERT_TRUE(WaitUntilListed(*dialog));
  EXPECT_TRUE(dialog->IsListed());
}

// Whatever the system's locale, sizes and dates are the default locale's (the interface's), the
// kind of a folder is the interface's text, and every cell and place shows whole.
TEST(FileDialogWithPanel, ListShowsKindsSizesAndDatesOfTheInterfaceWhole) {
  const SongFolder folder;
  for (const QLocale& locale : {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(locale.name().toStdString());
    const DefaultLocale interface(locale);
    StartWithNarrowSideBar();
    std::unique_ptr<ui::FileDialogWithPanel> dialog(OpenDialog(folder.Path()));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_TRUE(WaitUntilListed(*dialog));
    const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());

    const QStringList voices = Row(*list, QStringLiteral("Voices"));
    ASSERT_EQ(voices.size(), 4) << voices.join('|').toStdString();
    EXPECT_EQ(S(voices[ui::FileListTexts::kSize]), "");
    EXPECT_EQ(S(voices[ui::FileListTexts::kType]), platform::Text("filedlg.folder"));
    const QDateTime folderDate = QFileInfo(folder.Path("Voices")).lastModified();
    EXPECT_EQ(S(voices[ui::FileListTexts::kDate]), S(locale.toString(folderDate, QLocale::ShortFormat)));

    const QStringList song = Row(*list, QStringLiteral("Demo.mid"));
    ASSERT_EQ(song.size(), 4) << song.join('|').toStdString();
    EXPECT_EQ(S(song[ui::FileListTexts::kSize]), S(locale.formattedDataSize(35)));
    EXPECT_EQ(S(song[ui::FileListTexts::kType]), S(QMimeDatabase().mimeTypeForFile(folder.Path("Demo.mid")).comment()));
    const QDateTime songDate = QFileInfo(folder.Path("Demo.mid")).lastModified();
    EXPECT_EQ(S(song[ui::FileListTexts::kDate]), S(locale.toString(songDate, QLocale::ShortFormat)));

    EXPECT_EQ(S(CutCells(*list).join(", ")), "");
    const auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr);
    ASSERT_GT(places->model()->rowCount(), 0);
    EXPECT_EQ(S(CutCells(*places).join(", ")), "");
  }
}

TEST(FileListTexts, NamesFoldersAndDrivesButLeavesFilesToTheirType) {
  const SongFolder folder;
  auto kind = [](const QString& path) { return S(ui::FileListTexts::KindOf(QFileInfo(path))); };
  EXPECT_EQ(kind(folder.Path("Voices")), platform::Text("filedlg.folder"));
  EXPECT_EQ(kind(QDir::rootPath()), platform::Text("filedlg.drive"));
  EXPECT_EQ(kind(folder.Path("Demo.mid")), "");
  // A file of an ending the system does not know is named by it; one with no ending is left to
  // the system.
  for (const char* name : {"Demo.vkz", "Notes"}) {
    QFile file(folder.Path(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(kind(folder.Path("Demo.vkz")), platform::Format(platform::Text("filedlg.fileOfType"), std::string("VKZ")));
  EXPECT_EQ(kind(folder.Path("Notes")), "");
  // A link to a folder is a shortcut; a link to a file has the file's type.
  ASSERT_TRUE(QFile::link(folder.Path("Voices"), folder.Path("Link")));
  ASSERT_TRUE(QFile::link(folder.Path("Demo.mid"), folder.Path("Song.mid")));
  EXPECT_EQ(kind(folder.Path("Link")), platform::Text("filedlg.shortcut"));
  EXPECT_EQ(kind(folder.Path("Song.mid")), "");
}

}  // namespace

#include "uikit/FileListTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QMimeDatabase>

#include "uikit/UiText.h"

namespace ui {

QString FileListTexts::KindOf(const QFileInfo& info) {
  if (info.filePath().isEmpty()) return QString();
  if (info.isFile()) {
    // The system names the types it knows; the program's own files (voice files, songs of the
    // chip's formats) it calls unknown. Those are named by their ending, as "VKZ File".
    const QString ending = info.suffix();
    if (ending.isEmpty() || !QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).isDefault())
      return QString();
    return TF("filedlg.fileOfType", S(ending.toUpper()));
  }
  if (info.isDir() && QDir(info.absoluteFilePath()).isRoot()) return T("filedlg.drive");
  // A link that leads to no file: to a folder, or nowhere.
  return info.isSymLink() ? T("filedlg.shortcut") : T("filedlg.folder");
}

QVariant FileListTexts::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  // Until its details are read an entry has no kind, size or date: it shows none.
  const QFileInfo info = files->fileInfo(source);
  switch (index.column()) {
    case kSize:
      if (info.filePath().isEmpty() || files->isDir(source)) break;
      return QLocale().formattedDataSize(files->size(source));
    case kType: {
      const QString kind = KindOf(info);
      if (kind.isEmpty()) break;
      return kind;
    }
    case kDate:
      if (info.filePath().isEmpty()) break;
      return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    default: break;
  }
  return QIdentityProxyModel::data(index, role);
}

}  // namespace ui

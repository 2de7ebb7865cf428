// The texts of a file dialog's list in the interface's language and locale.
#pragma once

#include <QIdentityProxyModel>

class QFileInfo;

namespace ui {

/// Stands between a file dialog's file system model and its views. Qt names the kind of a
/// folder with a text its translations lack, and writes sizes and dates in the system's locale
/// rather than the interface's: those columns are written anew here, the rest passes through.
class FileListTexts : public QIdentityProxyModel {
 public:
  /// The columns of a file system model.
  enum Column { kName = 0, kSize = 1, kType = 2, kDate = 3 };

  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  /// The kind of a folder, drive or link in the interface language, and of a file whose ending
  /// the system does not know ("VKZ File"); empty for another file, whose kind is the system's
  /// name of its type (given in the locale's language).
  static QString KindOf(const QFileInfo& info);
};

}  // namespace ui

/*
 * Runs the file and folder dialogs for a FileRequest. Choose sends folder and bank-import requests
 * to dialogs of their own; any other kind gets its panel dialog from MakeDialog, runs it modally,
 * and AnswerOf reads the path and the panel's values into a FileAnswer. RunSample fills a request
 * per kind with the string-table texts and flags and runs its dialog without reading an answer.
 */
#include "app/ui/QtFileChooser.h"

#include "app/ui/FileDialogs.h"
#include "platform/host/HostServices.h"
#include "uikit/FileDialogWithPanel.h"
#include "uikit/UiText.h"
#include "voice/ui/KZ3ImportVKZFileDlg.h"

namespace {

/// A numbered text of the string table; the file commands take their filters from there too.
std::string Text(int id) {
  // An id missing from the string table gives an empty string.
  const auto text = platform::strings().Find(id);
  return text ? std::string(*text) : std::string();
}

QWidget* OwnerOf(const FileRequest& r, QWidget* fallback) {
  // The owner is kept as an untyped pointer and is taken back as a QWidget here, so a requester
  // must store a QWidget there, as the KZ3 preferences dialog does with itself.
  return r.owner ? static_cast<QWidget*>(const_cast<void*>(r.owner)) : fallback;
}

/// The bank-import dialog answers its path and the 20 bank choices of its panel.
FileAnswer ChooseBankImport(const FileRequest& r) {
  CKZ3ImportVKZFileDlg dialog(ui::Q(r.folder), platform::settings().GetOutputProfile(), OwnerOf(r, nullptr));
  FileAnswer a;
  // Any result other than 1 returns the answer as default-constructed; a path is ok only when it
  // is not empty, and every slot of bankChoices is read from the panel.
  if (dialog.DoModal() != 1) return a;
  a.path = ui::S(dialog.GetPathName());
  a.ok = !a.path.empty();
  for (int i = 0; i < static_cast<int>(a.bankChoices.size()); ++i) a.bankChoices[i] = dialog.GetBankChoice(i);
  return a;
}

}  // namespace

std::unique_ptr<CFileDialogBase> QtFileChooser::MakeDialog(const FileRequest& r, QWidget* fallback) {
  QWidget* owner = OwnerOf(r, fallback);
  // One case for each kind; Folder and BankImport give null because Choose handles them before
  // this is reached, and the return after the switch covers a value outside the enum.
  switch (r.kind) {
    case FileDialogKind::Plain: return std::make_unique<CFileDialogBase>(r, owner, 0);
    case FileDialogKind::SmfLoad: return std::make_unique<CSMFLoadDlg>(r, owner);
    case FileDialogKind::Comment: return std::make_unique<CFileDialogPlusComment>(r, owner);
    case FileDialogKind::Kz1Load: return std::make_unique<CKZ1LoadDlg>(r, owner);
    case FileDialogKind::VelkLoad: return std::make_unique<CVELKLoadDlg>(r, owner);
    case FileDialogKind::SaveVelk: return std::make_unique<CKZxSaveKZ3VELKFileDlg>(r, owner);
    case FileDialogKind::SoundFile: return std::make_unique<CKZxSounfFileDlg>(r, owner);
    case FileDialogKind::Folder:
    case FileDialogKind::BankImport: return nullptr;
  }
  return nullptr;
}

FileAnswer QtFileChooser::AnswerOf(const CFileDialogBase& d, const FileRequest& r) {
  FileAnswer a;
  a.path = ui::S(d.GetPathName());
  // The casts below rely on `d` being the class MakeDialog made for the same r.kind; a dialog
  // built for another kind must not be passed.
  a.ok = d.result() == QDialog::Accepted && !a.path.empty();
  switch (r.kind) {
    case FileDialogKind::SmfLoad: {
      const auto& smf = static_cast<const CSMFLoadDlg&>(d);
      a.channelMask = smf.GetChannelMask();
      a.timeBase = smf.GetTimeBase();
      break;
    }
    case FileDialogKind::Comment: a.option = static_cast<const CFileDialogPlusComment&>(d).GetOption(); break;
    case FileDialogKind::Kz1Load: a.tempoFactor = static_cast<const CKZ1LoadDlg&>(d).GetTempoFactor(); break;
    case FileDialogKind::VelkLoad: {
      const auto& velk = static_cast<const CVELKLoadDlg&>(d);
      a.tempo = velk.GetTempo();
      a.compress = velk.GetCompress();
      break;
    }
    case FileDialogKind::SaveVelk: {
      const auto& save = static_cast<const CKZxSaveKZ3VELKFileDlg&>(d);
      a.timeBaseMs = save.GetTimebase();
      a.compress = save.GetCompress();
      a.dvx = save.GetDvx();
      break;
    }
    case FileDialogKind::SoundFile:
      a.bitsPerSample = static_cast<const CKZxSounfFileDlg&>(d).GetBitsPerSample();
      break;
    case FileDialogKind::Plain:
    case FileDialogKind::Folder:
    case FileDialogKind::BankImport: break;
  }
  return a;
}

FileAnswer QtFileChooser::ChooseFolder(const FileRequest& r) {
  ui::FileDialogWithPanel dialog(OwnerOf(r, nullptr), true, QString(), QString(), 0, QString());
  dialog.setWindowTitle(ui::Q(r.title));
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setFileMode(QFileDialog::Directory);
  // An empty folder leaves the dialog at its own starting directory.
  if (!r.folder.empty()) dialog.setDirectory(ui::Q(r.folder));
  FileAnswer a;
  // A cancel, or an accept with nothing selected, returns the default answer.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return a;
  // The whole path: a path cut short would name a folder that does not exist.
  a.path = ui::S(dialog.selectedFiles().front());
  a.ok = !a.path.empty();
  return a;
}

FileAnswer QtFileChooser::Choose(const FileRequest& r) {
  if (r.kind == FileDialogKind::Folder) return ChooseFolder(r);
  if (r.kind == FileDialogKind::BankImport) return ChooseBankImport(r);
  // The fallback owner is null here, so a dialog has an owner only when the request names one.
  std::unique_ptr<CFileDialogBase> dialog = MakeDialog(r);
  if (!dialog) return {};
  // The result of exec is not needed here, because AnswerOf reads it from the dialog itself.
  dialog->exec();
  return AnswerOf(*dialog, r);
}

void QtFileChooser::RunSample(FileDialogKind kind, const QString& folder) {
  FileRequest r;
  r.kind = kind;
  r.folder = ui::S(folder);
  // These flags are set for every kind.
  r.flags = fileflags::kLongNames | fileflags::kHideReadOnly | fileflags::kPathMustExist;
  switch (kind) {
    case FileDialogKind::SmfLoad:
      r.defaultExtension = Text(2073);
      r.filter = Text(2087);
      r.chipMode = 1;
      break;
    case FileDialogKind::Comment:
      // The comment request is a save, with option 1 and a comment made by formatting text 2081
      // with 120.
      r.open = false;
      r.defaultExtension = Text(2069);
      r.filter = Text(2083);
      r.option = 1;
      r.comment = platform::Format(Text(2081), 120);
      break;
    case FileDialogKind::Kz1Load:
      r.defaultExtension = Text(2069);
      r.filter = Text(2083);
      break;
    case FileDialogKind::VelkLoad:
    case FileDialogKind::SaveVelk:
      // The two VELK kinds share their extension, filter and dvxShow; only the load opens a file.
      r.open = kind == FileDialogKind::VelkLoad;
      r.defaultExtension = Text(2072);
      r.filter = Text(2086);
      r.dvxShow = 8;
      break;
    case FileDialogKind::SoundFile:
      r.defaultExtension = Text(2077);
      r.filter = Text(2091);
      break;
    case FileDialogKind::BankImport: {
      // The bank import runs its own dialog, with no owner, and returns, since MakeDialog would
      // give nothing for it.
      CKZ3ImportVKZFileDlg dialog(ui::Q(r.folder), platform::settings().GetOutputProfile());
      dialog.DoModal();
      return;
    }
    case FileDialogKind::Plain:
    case FileDialogKind::Folder: break;
  }
  // A Plain kind runs a bare dialog with only the common flags; Folder gets no dialog from
  // MakeDialog, so nothing is run for it.
  if (std::unique_ptr<CFileDialogBase> dialog = MakeDialog(r)) dialog->exec();
}

/*
 * Connects the voice windows to the rest of the program. Registration first adds drawn pictures to
 * the picture store. It then installs the dialog openers used by the voice hooks, the voice list
 * and the song window, and registers a factory for each voice tool window class.
 * VoiceCommandTarget enables and runs the voice edit command depending on the current chip mode.
 */
#include "voice/ui/VoiceWindowRegistration.h"

#include <QApplication>
#include <QPainter>

#include "app/core/TrillotApp.h"
#include "uikit/PictureStore.h"
#include "platform/host/HostServices.h"
#include "uikit/ToolWindow.h"
#include "uikit/UiText.h"
#include "views/SongWindowHost.h"
#include "voice/VoiceWindowHooks.h"
#include "voice/ui/AAMView.h"
#include "voice/ui/DirectPlayFrm.h"
#include "voice/ui/VListHooks.h"
#include "voice/ui/VListFrm.h"
#include "voice/ui/VAMPane.h"
#include "voice/ui/VoiceEditDlg.h"
#include "voice/ui/VoiceEditDlgKZ2.h"
#include "voice/ui/VoiceWindowHost.h"

namespace {

/// The direct-play picture: a board with a play sign and the function's name.
void PaintDirectPlay(QPainter& p, const QSize& size) {
  p.fillRect(QRect(QPoint(0, 0), size), QColor(24, 48, 96));
  // This leaves a 6-pixel dark border around the lighter inner board.
  p.fillRect(QRect(6, 6, size.width() - 12, size.height() - 12), QColor(40, 80, 150));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 210, 60));
  const int cy = size.height() / 2;
  // The triangle spans x 22 to 56 and is 40 pixels tall, centred vertically.
  const QPoint play[3] = {QPoint(22, cy - 20), QPoint(22, cy + 20), QPoint(56, cy)};
  p.drawPolygon(play, 3);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(22);
  font.setBold(true);
  p.setFont(font);
  // The text area starts at x 70, right of the triangle, and its width of size minus 76 keeps a
  // 6-pixel right margin.
  p.drawText(QRect(70, 0, size.width() - 76, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
             ui::T("directPlay.title"));
}

/// The "changed" mark of a slot whose voice differs from the library's.
void PaintChanged(QPainter& p, const QSize& size) {
  p.fillRect(QRect(QPoint(0, 0), size), QColor(200, 0, 0));
  p.setPen(Qt::white);
  // Only the top, left and bottom lines are drawn, so the right side of the mark stays open.
  p.drawLine(2, 2, size.width() - 3, 2);
  p.drawLine(2, 2, 2, size.height() - 3);
  p.drawLine(2, size.height() - 3, size.width() - 3, size.height() - 3);
}

/// A channel's part mark: the value in a box, filled when another slot shares the voice.
ui::PictureStore::Painter ChannelMark(int value, bool shared) {
  // The value and flag are captured by value, so the painter still works after ChannelMark
  // returns.
  return [value, shared](QPainter& p, const QSize& size) {
    // For the 17 by 19 marks the box is 14 by 16 at (1,1), so the pen's outline stays inside the
    // picture.
    const QRect box(1, 1, size.width() - 3, size.height() - 3);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (shared) p.fillRect(box, QColor(255, 220, 140));
    p.setPen(QColor(0, 0, 128));
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, QString::number(value));
  };
}

void RegisterPictures() {
  ui::PictureStore& store = ui::PictureStore::Instance();
  store.Register(CDirectPlayPane::kPictureId, QSize(308, 81), PaintDirectPlay);
  store.Register(1203, QSize(10, 10), PaintChanged);
  // Ids 2146 to 2151 hold the plain marks for values 0 to 5, and ids 2152 to 2157 hold the shared
  // ones.
  for (int v = 0; v < 6; ++v) {
    store.Register(2146 + v, QSize(17, 19), ChannelMark(v, false));
    store.Register(2152 + v, QSize(17, 19), ChannelMark(v, true));
  }
}

}  // namespace

int OpenGen1SlotDialog(int slot) {
  CVoiceEditDlg dialog(VoiceWindowHost::EditShell().app, QApplication::activeWindow());
  dialog.SetSlot(slot);
  // Any dialog result other than 1 is reported as 0.
  return dialog.DoModal() == 1 ? 1 : 0;
}

bool VoiceCommandTarget::IsVoiceEditEnabled() {
  const int chip = platform::settings().GetChipMode();
  // Voice editing is off for chip modes 2, 3 and 5 and on for every other mode.
  return chip != 2 && chip != 3 && chip != 5;
}

bool VoiceCommandTarget::OnUpdate(int id, ui::CmdUI& cmdUi) {
  // Returning false tells the caller this target does not handle the id.
  if (id != kVoiceEdit) return false;
  cmdUi.enabled = IsVoiceEditEnabled();
  return true;
}

bool VoiceCommandTarget::OnCommand(int id) {
  if (id != kVoiceEdit) return false;
  // The command is reported as handled even when editing is disabled and nothing opens.
  if (IsVoiceEditEnabled()) OnVoiceEdit();
  return true;
}

void VoiceCommandTarget::OnVoiceEdit() {
  CVoiceEditDlg dialog(VoiceWindowHost::EditShell().app, QApplication::activeWindow());
  dialog.DoModal();
  // Voice windows are refreshed after the dialog closes, whatever its result.
  VoiceWindowHost::Shell().UpdateVoiceWindows();
}

void RegisterVoiceWindows() {
  RegisterPictures();
  voice_hooks::SetSlotVoiceDialogOpener([](int slot, voice_hooks::SlotDialog kind) {
    // For ByChipMode, chip 2 opens the Gen2 dialog, chip 1 falls through to Gen1, and any other
    // chip returns 0; every other kind always opens Gen1.
    if (kind == voice_hooks::SlotDialog::ByChipMode) {
      const int chip = platform::settings().GetChipMode();
      if (chip == 2) return OpenGen2SlotVoiceDialog(QApplication::activeWindow(), slot);
      if (chip != 1) return 0;
    }
    return OpenGen1SlotDialog(slot);
  });
  // The chip-mode-2 voice list's double-click; the dialog greys the fixed banks itself.
  vlist_hooks::SetGen2DialogOpener([](int bank, int program, bool) {
    CVoiceLibrary* library = platform::registry().voiceLibrary;
    // Without a voice library the opener returns 0 and shows nothing.
    return library ? OpenGen2LibraryVoiceDialog(QApplication::activeWindow(), *library, bank, program) : 0;
  });
  // The song window's "Region" click and "Name" double-click.
  SongWindowOpeners& song = SongWindowOpeners::Instance();
  song.voiceEdit2Op = OpenGen1SlotDialog;
  song.voiceEditKZ2 = [](int slot) { return OpenGen2SlotVoiceDialog(QApplication::activeWindow(), slot); };
  song.voiceEditKZx = [](CVoiceItem& voice) {
    CKZxVoiceEditDlg sheet(ui::T("vedit.caption"), QApplication::activeWindow(), 0, VoiceWindowHost::EditShell());
    sheet.Init(voice, 2, 0);
    // The edited voice is written back into the caller's item only when the sheet returns 1.
    if (sheet.DoModal() != 1) return 0;
    voice = sheet.GetVoice();
    return 1;
  };
  ui::ToolWindowRegistry& registry = ui::ToolWindowRegistry::Instance();
  // Each factory builds its frame from the context's frame slots.
  registry.Register(CVAMFrm::kClassName, [](const ui::ToolWindowContext& context) -> ui::IToolWindow* {
    return new CVAMFrm(context.frameSlots);
  });
  registry.Register(CAAMFrm::kClassName, [](const ui::ToolWindowContext& context) -> ui::IToolWindow* {
    return new CAAMFrm(context.frameSlots);
  });
  registry.Register(CVListFrm::kClassName, [](const ui::ToolWindowContext& context) -> ui::IToolWindow* {
    return new CVListFrm(context.frameSlots);
  });
  registry.Register(CVListFrmKZ2::kClassName, [](const ui::ToolWindowContext& context) -> ui::IToolWindow* {
    return new CVListFrmKZ2(context.frameSlots);
  });
  registry.Register(CVListFrmKZ3::kClassName, [](const ui::ToolWindowContext& context) -> ui::IToolWindow* {
    return new CVListFrmKZ3(context.frameSlots);
  });
  registry.Register(CKZxDirectPlayFrm::kClassName, [](const ui::ToolWindowContext& context) -> ui::IToolWindow* {
    // The direct-play frame gets a callback that resets the board link, and does nothing when the
    // edit shell has no app.
    return new CKZxDirectPlayFrm(context.frameSlots, [] {
      if (CTrillotApp* app = VoiceWindowHost::EditShell().app) app->ResetBoardLink();
    });
  });
}

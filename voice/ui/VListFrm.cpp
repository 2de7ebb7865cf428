/*
 * Frame windows that host the voice list panes: CVListFrm starts its pane in mode 1, CVListFrmKZ2
 * in mode 2, and CVListFrmKZ3 hosts a CVListPaneKZ3 in mode 3. Each frame restores its placement
 * with a 320 by 400 default and saves it when destroyed.
 */
#include "voice/ui/VListFrm.h"

#include "uikit/UiText.h"

namespace {

constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 400;

}  // namespace

CVListFrm::CVListFrm(ui::IFrameSlots* frameSlots, QWidget* parent) : CVListFrm(kClassName, 1, frameSlots, parent) {}

CVListFrm::CVListFrm(const char* className, int mode, ui::IFrameSlots* frameSlots, QWidget* parent)
    : ui::MdiFrame(className, kMenuResource, frameSlots, parent) {
  setWindowTitle(ui::T("T1008.caption"));
  m_pane = new CVListPane(this);
  setWidget(m_pane);
  m_pane->SetMode(mode);
  RestorePlacement(0, 0, kDefaultWidth, kDefaultHeight);
}

CVListFrm::~CVListFrm() { SavePlacement(); }

void CVListFrm::SetChipMode(int chipMode) {
  // Only chip modes 1 and 2 reach the pane; any other value leaves its mode unchanged.
  if (chipMode == 1 || chipMode == 2) m_pane->SetMode(chipMode);
}

CVListFrmKZ2::CVListFrmKZ2(ui::IFrameSlots* frameSlots, QWidget* parent)
    : CVListFrm(kClassName, 2, frameSlots, parent) {}

CVListFrmKZ3::CVListFrmKZ3(ui::IFrameSlots* frameSlots, QWidget* parent)
    : ui::MdiFrame(kClassName, kMenuResource, frameSlots, parent) {
  setWindowTitle(ui::T("T1008.caption"));
  m_pane = new CVListPaneKZ3(this);
  setWidget(m_pane);
  m_pane->SetMode(3);
  RestorePlacement(0, 0, kDefaultWidth, kDefaultHeight);
}

CVListFrmKZ3::~CVListFrmKZ3() { SavePlacement(); }

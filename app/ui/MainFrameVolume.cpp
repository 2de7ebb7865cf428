// The volume bar's handlers: the four level edits and their spins, the presets and "Set".
#include <QComboBox>
#include <QPushButton>
#include <QToolBar>

#include "app/core/VolumeBarLogic.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ValueEdit.h"
#include "uikit/DialogTemplate.h"
#include "uikit/UpDownControl.h"

// The frame owns no volume state: each handler of the bar passes its event unchanged to m_volume,
// so any change to how a level, preset or Set behaves is made there and not here.
void CMainFrame::OnChangeMVEdit() { m_volume->OnChangeMVEdit(); }

// `refuse` is passed on by reference, so whatever the volume logic writes to it reaches the spin
// that asked.
void CMainFrame::OnDeltaposMVSpin(int position, int delta, bool& refuse) {
  m_volume->OnDeltaposMVSpin(position, delta, refuse);
}

void CMainFrame::OnChangeSPEdit() { m_volume->OnChangeSPEdit(); }

void CMainFrame::OnChangeHPEdit() { m_volume->OnChangeHPEdit(); }

void CMainFrame::OnChangeEQEdit() { m_volume->OnChangeEQEdit(); }

void CMainFrame::OnDeltaposSPSpin(int position, int delta, bool& refuse) {
  m_volume->OnDeltaposSPSpin(position, delta, refuse);
}

void CMainFrame::OnDeltaposHPSpin(int position, int delta, bool& refuse) {
  m_volume->OnDeltaposHPSpin(position, delta, refuse);
}

void CMainFrame::OnDeltaposEQSpin(int position, int delta, bool& refuse) {
  m_volume->OnDeltaposEQSpin(position, delta, refuse);
}

void CMainFrame::OnSelchangeVolumePreset() { m_volume->OnSelchangeVolumePreset(); }

void CMainFrame::OnVolumeSet() { m_volume->OnVolumeSet(); }

// An empty optional from IsVolumeSetEnabled leaves cmdUi.enabled as the caller set it; only a
// returned value overrides it.
void CMainFrame::OnUpdateVolumeSet(ui::CmdUI& cmdUi) const {
  if (const std::optional<bool> enabled = m_volume->IsVolumeSetEnabled()) cmdUi.enabled = *enabled;
}

// One table wires the four level rows of m_volumeBar alike: each row pairs a spin's control id
// with its edit and the two member handlers that serve it.
void CMainFrame::ConnectVolumeBar() {
  using Spin = void (CMainFrame::*)(int, int, bool&);
  using Change = void (CMainFrame::*)();
  const struct {
    int spinId;
    CValueEdit* edit;
    Spin spin;
    Change change;
  } rows[] = {{1385, m_mvEdit, &CMainFrame::OnDeltaposMVSpin, &CMainFrame::OnChangeMVEdit},
              {1390, m_spEdit, &CMainFrame::OnDeltaposSPSpin, &CMainFrame::OnChangeSPEdit},
              {1382, m_hpEdit, &CMainFrame::OnDeltaposHPSpin, &CMainFrame::OnChangeHPEdit},
              {1380, m_eqEdit, &CMainFrame::OnDeltaposEQSpin, &CMainFrame::OnChangeEQEdit}};
  for (const auto& row : rows) {
    auto* spin = ui::item<ui::UpDownControl>(m_volumeBar, row.spinId);
    CValueEdit* edit = row.edit;
    if (spin) {
      // The handler pointer is captured by value, so each lambda keeps its own row's handler after
      // the loop's `row` is gone.
      spin->SetDeltaPos([this, h = row.spin](int pos, int delta, bool& refuse) { (this->*h)(pos, delta, refuse); });
      // The spin's buddy shows each new position, which runs the edit's change handler.
      connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), edit, [edit](int v) { edit->SetValue(v); });
    }
    // The edit is connected even when its spin is not found; only the two spin connections are
    // skipped.
    connect(edit, &QLineEdit::textChanged, this, [this, h = row.change] { (this->*h)(); });
  }
  // The presets combo (5001) and the Set button (5000) are connected only when the bar has them;
  // `activated` fires on a user's choice, not on a programmatic change of the index.
  if (auto* presets = ui::item<QComboBox>(m_volumeBar, 5001))
    connect(presets, QOverload<int>::of(&QComboBox::activated), this, [this] { OnSelchangeVolumePreset(); });
  if (auto* set = ui::item<QPushButton>(m_volumeBar, 5000))
    connect(set, &QPushButton::clicked, this, [this] { OnVolumeSet(); });
}

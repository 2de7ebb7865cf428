/*
 * Keeps the per-channel state both mixers share in parallel vectors sized by the channel count. It
 * moves that state between the song, the controls and the subclass's Apply. RefreshChannels loads
 * mutes and volumes from the song. UpdateData exchanges the vectors with the controls, whose ids
 * are channel 0's id plus k. The mute, slider and volume-number handlers read the controls and
 * then call Apply. The first show places the window once, and the destructor saves the frame
 * position only if that placement happened.
 */
#include "views/MixerBase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QSlider>
#include <algorithm>
#include <cstdlib>

#include "app/core/WindowPlacement.h"
#include "song/document/KZ1Doc.h"
#include "uikit/DataExchange.h"
#include "uikit/DialogTemplate.h"
#include "uikit/MdiFrame.h"
#include "uikit/FramePlacer.h"
#include "views/SongWindowHost.h"

CMixerBase::CMixerBase(ISongWindowHost& host, std::string className, int channels, const ChannelIds& ids,
                       QWidget* parent)
    : QDialog(parent), m_host(host), m_className(std::move(className)), m_ids(ids) {
  const auto n = static_cast<size_t>(channels);
  m_mute.assign(n, 0);
  m_solo.assign(n, 0);
  // Slider 27 matches volume 100, since the slider position is 127 minus the volume.
  m_slider.assign(n, 27);
  m_volume.assign(n, 100);
  m_shownVolume.assign(n, 100);
  m_bankMsb.assign(n, {});
  m_bankLsb.assign(n, {});
  m_program.assign(n, {});
}

CMixerBase::~CMixerBase() {
  // A mixer never shown has no place of its own to keep.
  if (!m_placed) return;
  WindowPlacement p;
  p.showCmd = isVisible() ? 1 : kShowHidden;
  // The place is the frame's, decorations included, as a window's position is.
  p.rcNormalPosition = ui::ToPlacementRect(frameGeometry());
  SaveWindowPlacement(ClassName(), p);
}

void CMixerBase::setVisible(bool visible) {
  if (visible && !m_placed) PlaceAtFirstShow();
  QDialog::setVisible(visible);
}

void CMixerBase::PlaceAtFirstShow() {
  m_placed = true;
  QPoint at;
  if (HasStoredPlacement(ClassName())) {
    WindowPlacement current;
    current.rcNormalPosition = ui::ToPlacementRect(geometry());
    // Only the restored rectangle's top-left is used; the size comes from adjustSize below.
    const PlacementRect r = RestoreWindowPlacement(ClassName(), current, current.rcNormalPosition, 0, 0, 0, 0).rcNormalPosition;
    at = QPoint(r.left, r.top);
  } else if (const QWidget* client = ClientAreaOf(parentWidget())) {
    // Never placed yet: over the main window's client area, clear of its menus and bars.
    at = client->mapToGlobal(QPoint(0, 0));
  }
  // The size the first show would give it, for the fit to the screen.
  if (!testAttribute(Qt::WA_Resized)) adjustSize();
  auto* placer = new ui::FramePlacer(*this);
  placer->Place(QRect(at, QSize()));
}

const QWidget* CMixerBase::ClientAreaOf(const QWidget* owner) {
  if (const auto* main = qobject_cast<const QMainWindow*>(owner); main && main->centralWidget()) return main->centralWidget();
  return owner;
}

QWidget* CMixerBase::Control(int firstId, int k) const { return ui::item<QWidget>(this, firstId + k); }

void CMixerBase::InitChannels() {
  // The saved place is taken when the mixer is first shown (PlaceAtFirstShow).
  for (int k = 0; k < Channels(); ++k) {
    auto* slider = static_cast<QSlider*>(Control(m_ids.slider, k));
    slider->setOrientation(Qt::Vertical);
    slider->setRange(0, 127);
    // Position 0 is the top: the volume reads upside down.
    slider->setInvertedAppearance(true);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setTickInterval(8);
    slider->setMinimumHeight(110);
    connect(slider, &QSlider::valueChanged, this, [this] { OnSlider(); });
    auto* volume = static_cast<QLineEdit*>(Control(m_ids.volume, k));
    volume->setMaxLength(3);
    volume->setFixedWidth(34);
    // With m_allVolumesAtOnce set, finishing any one edit reads every channel's number (-1);
    // otherwise only that channel's number is read.
    connect(volume, &QLineEdit::editingFinished, this, [this, k] { OnVolumeNumber(m_allVolumesAtOnce ? -1 : k); });
    connect(static_cast<QCheckBox*>(Control(m_ids.mute, k)), &QCheckBox::clicked, this, [this] { OnMute(); });
    for (int id : {m_ids.bankMsb, m_ids.bankLsb, m_ids.program}) {
      auto* edit = static_cast<QLineEdit*>(Control(id, k));
      edit->setReadOnly(true);
      edit->setFixedWidth(34);
    }
  }
}

bool CMixerBase::UpdateData(bool save) {
  ui::DataExchange dx(this, save ? ui::DataExchange::Direction::FromControls : ui::DataExchange::Direction::ToControls,
                      m_presenter);
  for (int k = 0; k < Channels(); ++k) {
    const auto i = static_cast<size_t>(k);
    dx.Check(m_ids.mute + k, m_mute[i]);
    dx.Check(m_ids.solo + k, m_solo[i]);
    // Sliders bypass DataExchange. On save the position is read. On load it is set with signals
    // blocked, so OnSlider does not fire and call Apply in the middle of the exchange.
    if (auto* slider = static_cast<QSlider*>(Control(m_ids.slider, k)); slider && save) {
      m_slider[i] = slider->value();
    } else if (slider) {
      const QSignalBlocker block(slider);
      slider->setValue(m_slider[i]);
    }
    dx.IntValue(m_ids.volume + k, m_volume[i]);
    // The 0..127 check runs only when m_checkVolumes is set; a failed check makes the return value
    // false.
    if (m_checkVolumes) dx.MinMaxInt(m_ids.volume + k, m_volume[i], 0, 127);
    std::string msb = m_bankMsb[i].toStdString();
    std::string lsb = m_bankLsb[i].toStdString();
    std::string program = m_program[i].toStdString();
    dx.Text(m_ids.bankMsb + k, msb);
    dx.Text(m_ids.bankLsb + k, lsb);
    dx.Text(m_ids.program + k, program);
    if (save) {
      m_bankMsb[i] = QString::fromStdString(msb);
      m_bankLsb[i] = QString::fromStdString(lsb);
      m_program[i] = QString::fromStdString(program);
    } else {
      // Loading into the controls records the volume just shown, which OnVolumeNumber keeps as the
      // value before its edit.
      m_shownVolume[i] = m_volume[i];
    }
  }
  return dx.Ok();
}

void CMixerBase::ResetChannels() { std::fill(m_solo.begin(), m_solo.end(), 0); }

void CMixerBase::RefreshChannels(const CKZ1Doc& doc) {
  const int n = Channels();
  int muted = 0;
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<size_t>(k);
    m_mute[i] = doc.GetChannelMute(k) ? 1 : 0;
    if (m_mute[i]) m_solo[i] = 0;
    muted += m_mute[i];
  }
  // Muted channels already lost their solo flag above. The remaining solo survives only when
  // exactly one channel is unmuted: with 16 channels, 15 muted keep it and 14 muted clear every
  // solo.
  if (muted != n - 1) ResetChannels();
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<size_t>(k);
    const int v = doc.GetChannelVolume(k);
    // The unset value reads as 100, and the slider is 127 minus the volume, so 100 gives 27.
    m_volume[i] = v == kUnsetVolume ? 100 : v;
    m_slider[i] = 127 - m_volume[i];
  }
}

void CMixerBase::WriteMutes(CKZ1Doc& doc) const {
  for (int k = 0; k < Channels(); ++k) doc.SetChannelMute(k, m_mute[static_cast<size_t>(k)]);
}

void CMixerBase::OnMute() {
  UpdateData(true);
  Apply();
}

void CMixerBase::OnSlider() {
  UpdateData(true);
  Apply();
}

void CMixerBase::OnVolumeNumber(int k) {
  for (int c = 0; c < Channels(); ++c) {
    if (k >= 0 && c != k) continue;
    const auto i = static_cast<size_t>(c);
    auto* edit = static_cast<QLineEdit*>(Control(m_ids.volume, c));
    // The text's leading integer, as the C library reads it; no number reads 0.
    const int number = std::clamp(std::atoi(edit->text().trimmed().toLatin1().constData()), 0, 127);
    m_volume[i] = number;
    m_slider[i] = 127 - number;
  }
  // Mute and solo are read straight from the check boxes, because UpdateData(false) below writes
  // the members into the controls rather than reading them back.
  for (int c = 0; c < Channels(); ++c) {
    const auto i = static_cast<size_t>(c);
    m_mute[i] = static_cast<QCheckBox*>(Control(m_ids.mute, c))->isChecked() ? 1 : 0;
    m_solo[i] = static_cast<QCheckBox*>(Control(m_ids.solo, c))->isChecked() ? 1 : 0;
  }
  // UpdateData(false) pushes the parsed numbers and slider positions into the controls and sets
  // m_shownVolume to the new volumes. This copy lets the old values be put back.
  const std::vector<int> shown = m_shownVolume;
  UpdateData(false);
  // The number path compares with what was shown before this edit.
  m_shownVolume = shown;
  // Apply can tell this path from the slider and mute paths by the flag, which is cleared once
  // Apply returns.
  m_fromNumber = true;
  Apply();
  m_fromNumber = false;
}

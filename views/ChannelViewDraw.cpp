// The painting of the channel pane: header, rows, ruler, cues, note bars, cells, region and
// play line, composed in one image.
#include <QPainter>
#include <algorithm>

#include "app/core/SettingKeys.h"
#include "platform/host/HostServices.h"
#include "song/Voice2.h"
#include "song/VoiceItem.h"
#include "song/document/KZ1Doc.h"
#include "uikit/PictureStore.h"
#include "uikit/UiText.h"
#include "uikit/VisibleTexts.h"
#include "views/ChannelView.h"
#include "views/ChannelVoiceName.h"
#include "views/SongWindowHost.h"

namespace {

const QColor kColumnFill(240, 240, 240);
const QColor kLight(192, 192, 192);
const QColor kDark(96, 96, 96);
const QColor kAbsentText(192, 192, 192);
const QColor kNavy(0, 0, 128);

// One colour per cue point, indexed by cue number minus one.
constexpr QRgb kCueColours[9] = {qRgb(192, 128, 240), qRgb(128, 144, 240), qRgb(240, 32, 192),
                                 qRgb(192, 240, 64),  qRgb(128, 240, 96),  qRgb(96, 144, 240),
                                 qRgb(144, 240, 128), qRgb(144, 128, 240), qRgb(240, 96, 144)};

// Same rule as in ChannelView.cpp, so greyed cells match the clicks that are refused.
bool ProfileAllows(int profile) { return profile != 4 && profile != 6; }

// Clips to the image, then flips the colour bits of each pixel and keeps it opaque; the pixels are
// read as 32-bit values, which fits the RGB32 image from Compose. Inverting the same rectangle
// twice restores it.
void InvertRect(QImage& image, QRect r) {
  r = r.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) line[x] = 0xFF000000u | (~line[x] & 0x00FFFFFFu);
  }
}

/// A check box centred in its cell; an inactive one is grey and never checked.
void DrawCheck(QPainter& p, const QRect& cell, bool checked, bool active) {
  // An 11-by-11 box whose centre pixel is the cell's centre.
  const QRect box(cell.center().x() - 5, cell.center().y() - 5, 11, 11);
  p.fillRect(box, active ? QColor(Qt::white) : QColor(224, 224, 224));
  p.setPen(active ? QColor(64, 64, 64) : kLight);
  p.drawRect(box.adjusted(0, 0, -1, -1));
  if (checked && active) {
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(box.left() + 2, box.center().y(), box.center().x() - 1, box.bottom() - 3);
    p.drawLine(box.center().x() - 1, box.bottom() - 3, box.right() - 2, box.top() + 2);
  }
}

QString KindText(int kind) {
  static const char* const kKinds[4] = {"chview.noCare", "chview.melody", "chview.noMelody", "chview.rhythm"};
  // Kinds outside 0..3 give an empty text.
  return kind >= 0 && kind < 4 ? ui::T(kKinds[kind]) : QString();
}

QString StreamFormatText(int format) {
  static const char* const kFormats[4] = {"chview.signedPcm", "chview.adpcm", "chview.twinVq", "chview.mp3"};
  return format >= 0 && format < 4 ? ui::T(kFormats[format]) : QString();
}

QString KeyRangeText(int range) {
  // Only four key ranges exist; the caller passes the low nibble of a voice byte, so values 4..15
  // show nothing.
  static const char* const kRanges[4] = {"C#2-C5", "C#3-C6", "C#4-C7", "C#5-C8"};
  return range >= 0 && range < 4 ? QString::fromLatin1(kRanges[range]) : QString();
}

// Stops at the first zero byte or at size, whichever comes first, then trims spaces: 'Bass'
// followed by four spaces and a zero gives Bass.
QString FixedText(const uint8_t* bytes, int size) {
  int n = 0;
  while (n < size && bytes[n] != 0) ++n;
  return QString::fromLatin1(reinterpret_cast<const char*>(bytes), n).trimmed();
}

// Scheme 0 is red, 1 green, 2 blue and any other yellow. The light shade raises the other channels
// with level, so 0 is the pure colour and higher values paler; the dark shade scales the main
// channels, so 0 is black.
QColor SchemeColour(int scheme, int level, bool light) {
  switch (scheme) {
    case 0: return light ? QColor(255, level, level) : QColor(level, 0, 0);
    case 1: return light ? QColor(level, 255, level) : QColor(0, level, 0);
    case 2: return light ? QColor(level, level, 255) : QColor(0, 0, level);
    default: return light ? QColor(255, 255, level) : QColor(level, level, 0);
  }
}

}  // namespace

QImage CChannelView::Compose(int depth) const {
  // The image is at least 1 by 1 even for an empty widget, and the background tile is drawn only
  // at 15 bits per pixel or more.
  QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  image.fill(Qt::white);
  if (depth >= 15) {
    const QPixmap tile = ui::PictureStore::Instance().Pixmap(1202);
    QPainter p(&image);
    p.drawTiledPixmap(image.rect(), tile);
  }
  {
    // The painter is scoped so it has ended before DrawRegion and DrawPlayLine write pixels
    // directly.
    QPainter p(&image);
    Draw(p, depth);
  }
  DrawRegion(image);
  DrawPlayLine(image, m_host.Document());
  return image;
}

void CChannelView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // When ui::VisibleTexts::Records is true for this painter, Draw paints straight onto the widget,
  // so there is no background tile, region marks or play line.
  if (ui::VisibleTexts::Records(p)) return Draw(p, depth());
  p.drawImage(0, 0, Compose(depth()));
}

void CChannelView::Draw(QPainter& p, int depth) const {
  const CKZ1Doc* doc = m_host.Document();
  p.setFont(m_host.InterfaceFont());
  p.setBackgroundMode(Qt::TransparentMode);
  const ChannelRect area = m_geometry.DrawingArea();
  // The column area's fill is capped at the drawing width, so a narrow window never fills past its
  // right edge.
  p.fillRect(QRect(area.left, area.top, std::min(m_geometry.TimelineLeft(), area.width), area.height), kColumnFill);
  DrawRows(p, doc);
  // The header is drawn after the rows so its separator lines lie over the row grid.
  DrawHeader(p);
  p.save();
  // The ruler, cues and note bars are clipped to the timeline so nothing spills into the columns.
  p.setClipRect(QRect(m_geometry.TimelineLeft(), area.top, m_geometry.TimelineWidth(), area.height));
  DrawRuler(p);
  DrawCues(p, doc);
  DrawNotes(p, depth);
  p.restore();
  p.save();
  // Cell texts are clipped to the column area, so a long voice name stops at the timeline.
  p.setClipRect(QRect(area.left, area.top, std::min(m_geometry.TimelineLeft(), area.width), area.height));
  DrawCells(p, doc);
  DrawStreamRow(p, doc);
  p.restore();
  // The etched frame of the column area.
  const QRect columns(area.left, 43, m_geometry.TimelineLeft(), area.Bottom() - 43);
  p.setPen(kDark);
  p.drawRect(columns.adjusted(0, 0, -1, -1));
  p.setPen(Qt::white);
  p.drawRect(columns.adjusted(1, 1, -2, -2));
}

void CChannelView::DrawRows(QPainter& p, const CKZ1Doc* doc) const {
  const ChannelRect area = m_geometry.DrawingArea();
  const int rows = m_geometry.VisibleRows();
  const int lastRow = m_geometry.LastRow();
  // Starting at 1 and stopping before VisibleRows draws rows m_vpos through m_vpos + VisibleRows -
  // 2: with m_vpos 1 and five visible rows, rows 1 to 4.
  for (int i = 1; i < rows; ++i) {
    const int row = m_geometry.VPos() + i - 1;
    if (row > lastRow) break;
    const int top = m_geometry.RowTop(row);
    p.setPen(kLight);
    p.drawLine(area.left, top, area.Right() - 1, top);
    const QRect ch(m_geometry.ColumnLeft(ChannelGeometry::kCh), top, m_geometry.Width(ChannelGeometry::kCh), 20);
    const QRect mute(m_geometry.ColumnLeft(ChannelGeometry::kMute), top, m_geometry.Width(ChannelGeometry::kMute), 20);
    if (row <= m_geometry.LastChannelRow()) {
      const int channel = row - 1;
      const bool present = doc && doc->GetChannelValue(channel) != 0;
      p.setPen(present ? QColor(Qt::black) : kAbsentText);
      p.drawText(ch, Qt::AlignCenter, QString::number(row));
      DrawCheck(p, mute, doc && doc->GetChannelMute(channel) != 0, present);
    } else {
      const bool active = doc && !doc->GetMidiListPCM()->empty() && doc->GetChannelUsed(16) != 0;
      p.setPen(active ? QColor(Qt::black) : kAbsentText);
      p.drawText(ch, Qt::AlignCenter, ui::T("chview.stm"));
      DrawCheck(p, mute, doc && doc->GetStreamPcmMute() != 0, active);
    }
  }
  const int bottomLine = m_geometry.RowTop(lastRow + 1);
  // The closing line under the last row is drawn only when it lies below the header line.
  if (bottomLine > ChannelGeometry::kHeaderBottom) {
    p.setPen(kLight);
    p.drawLine(area.left, bottomLine, area.Right() - 1, bottomLine);
  }
}

void CChannelView::DrawHeader(QPainter& p) const {
  const ChannelRect area = m_geometry.DrawingArea();
  p.setPen(kDark);
  p.drawLine(area.left, ChannelGeometry::kHeaderBottom, area.Right() - 1, ChannelGeometry::kHeaderBottom);
  for (int c = 0; c < ChannelGeometry::kColumnCount; ++c) {
    const int w = m_geometry.Width(c);
    if (w <= 0) continue;
    const int left = m_geometry.ColumnLeft(c);
    // Each shown column gets a raised title cell 20 pixels high at y 24, plus a separator line
    // from there down to the area's bottom.
    const QRect cell(left, 24, w, 20);
    p.setPen(Qt::white);
    p.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
    p.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom() - 1);
    p.setPen(kDark);
    p.drawLine(cell.left(), cell.bottom() - 1, cell.right(), cell.bottom() - 1);
    p.setPen(Qt::black);
    p.drawText(cell, Qt::AlignCenter, QString::fromStdString(m_geometry.Title(c)));
    p.setPen(kLight);
    p.drawLine(left + w - 1, 24, left + w - 1, area.Bottom() - 1);
  }
}

void CChannelView::DrawRuler(QPainter& p) const {
  const ChannelRect area = m_geometry.DrawingArea();
  // One grid line per ruler unit from m_hpos on; every fifth unit is dark and labelled with unit /
  // 5, so with m_hpos 12 the fourth line is unit 15, labelled 3. Lines stop after kLastUnit.
  const int units = m_geometry.UnitsDrawn();
  for (int j = 0; j < units; ++j) {
    const int unit = m_geometry.HPos() + j;
    if (unit > ChannelGeometry::kLastUnit) break;
    const int x = m_geometry.TimelineLeft() + j * ChannelGeometry::kPixelsPerUnit;
    const bool major = unit % 5 == 0;
    p.setPen(major ? kDark : kLight);
    p.drawLine(x, area.top, x, area.Bottom() - 1);
    if (major) {
      p.setPen(Qt::black);
      p.drawText(QRect(x + 2, 25, 60, 18), Qt::AlignLeft | Qt::AlignTop, QString::number(unit / 5));
    }
  }
}

void CChannelView::DrawCues(QPainter& p, const CKZ1Doc* doc) const {
  if (!doc) return;
  const ChannelRect area = m_geometry.DrawingArea();
  const uint64_t start = m_geometry.WindowStart();
  const uint64_t end = m_geometry.WindowEnd();
  for (int k = 1; k <= 9; ++k) {
    const uint32_t cue = doc->GetCuePoint(k);
    // Cues set to kNoCue and cues outside the half-open window are skipped; each shown cue is a
    // 4-pixel stripe.
    if (cue == CKZ1Doc::kNoCue || cue < start || cue >= end) continue;
    const int x = static_cast<int>(m_geometry.XOfTick(cue));
    p.fillRect(QRect(x, area.top, 4, area.height), QColor::fromRgb(kCueColours[k - 1]));
  }
}

void CChannelView::DrawBar(QPainter& p, int left, int top, int right, int bottom, int scheme, int depth) const {
  const int width = std::max(1, right - left);
  // Below 15 bits per pixel a bar is a plain white box with a black outline.
  if (depth < 15) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(left, top, width - 1, bottom - top - 1);
    p.setBrush(Qt::NoBrush);
    return;
  }
  // Stripes are a tenth of the bar's height, at least 1 pixel. The band from the first to the
  // second quarter goes from the palest light shade to the pure colour and is mirrored upward to
  // the top; the lower half darkens on a square curve. For a bar 10 pixels tall, quarter is 2, so
  // rows 2 and 3 get levels 144 and 72 and are mirrored into rows 1 and 0.
  const int s = std::max((bottom - top) / 10, 1);
  const int quarter = (bottom - top + 1) / 4;
  const int middle = top + 2 * quarter;
  const int upper = top + quarter;
  if (middle > upper) {
    for (int y = upper, k = 0; y < middle; y += s, ++k) {
      const double f = 1.0 - static_cast<double>(y - upper) / (middle - upper);
      const QColor c = SchemeColour(scheme, static_cast<int>(f * 144), true);
      p.fillRect(left, y, width, std::min(s, middle - y), c);
      const int mirror = upper - (k + 1) * s;
      if (mirror + s > top) p.fillRect(left, std::max(mirror, top), width, mirror + s - std::max(mirror, top), c);
    }
  }
  for (int y = middle; y < bottom; y += s) {
    const double t = bottom > middle ? static_cast<double>(y - middle) / (bottom - middle) : 0.0;
    const double g = 1.0 - t * t;
    p.fillRect(left, y, width, std::min(s, bottom - y), SchemeColour(scheme, static_cast<int>(g * 255), false));
  }
}

void CChannelView::DrawNotes(QPainter& p, int depth) const {
  const uint32_t start = m_geometry.WindowStart();
  const uint64_t end64 = m_geometry.WindowEnd();
  // The window end is capped to 32 bits because the index takes 32-bit ticks.
  const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(end64, 0xFFFFFFFFu));
  const int firstRow = m_geometry.VPos();
  // Includes the partly shown bottom row.
  const int lastVisible = firstRow + m_geometry.VisibleRows() - 1;
  const int left = m_geometry.TimelineLeft();
  const int right = m_geometry.DrawingArea().Right();
  const auto draw = [&](const IndexedNote& n, int row, int scheme) {
    if (row < firstRow || row > lastVisible) return;
    // Bars are cut to the timeline's left edge and the area's right edge; one that ends before it
    // starts is skipped, and each drawn bar is at least 1 pixel wide.
    const int64_t x0 = std::max<int64_t>(m_geometry.XOfTick(n.tick), left);
    const int64_t x1 = std::min<int64_t>(m_geometry.XOfTick(NoteIndex::DrawnEnd(n)), right);
    if (x1 < x0) return;
    const int top = m_geometry.BarTop(row);
    DrawBar(p, static_cast<int>(x0), top, static_cast<int>(std::max(x1, x0 + 1)), top + ChannelGeometry::kBarHeight,
            scheme, depth);
  };
  const int lastChannelRow = m_geometry.LastChannelRow();
  const NoteIndex& index = Index();
  index.ForNotes(NoteIndex::kSong, start, end, [&](const IndexedNote& n) {
    // The low nibble of the status byte is the channel and its row is channel + 1, so in mode 1
    // only channels 0 to 3 are drawn. The colour scheme repeats every four channels.
    const int channel = n.status & 0x0F;
    if (channel + 1 > lastChannelRow) return;
    draw(n, channel + 1, channel % 4);
  });
  // Stream PCM notes have their own row and scheme 0, and are drawn only in modes that have the
  // extra row.
  if (m_geometry.ExtraRows() > 0)
    index.ForNotes(NoteIndex::kStreamPcm, start, end,
                     [&](const IndexedNote& n) { draw(n, ChannelGeometry::kStreamPcmRow, 0); });
}

QString CChannelView::VoiceName(const CKZ1Doc& doc, int channel) const {
  const int slot = doc.GetChannelVoiceSlot(channel);
  switch (m_geometry.ChipMode()) {
    // Mode 1 voices are 33-byte records whose name is the first 16 bytes.
    case 1: {
      uint8_t voice[33] = {};
      doc.GetKZ1Voice(slot, voice);
      return FixedText(voice, 16);
    }
    case 2: {
      CVoice2 voice;
      doc.GetKZ2Voice(slot, voice);
      return FixedText(voice.GetName(), CVoice2::kNameSize);
    }
    default: break;
  }
  const platform::IAppSettings& s = platform::settings();
  ChannelVoiceNameInput in;
  in.channel = channel;
  in.bankMsb = doc.GetChannelBankMsb(channel);
  in.bankLsb = doc.GetChannelBankLsb(channel);
  in.program = doc.GetChannelProgram(channel);
  in.chipMode = m_geometry.ChipMode();
  in.outputProfile = s.GetOutputProfile();
  in.makerId = s.GetMakerID();
  in.modeSetting = ReadProfileSetting(profile_keys::kModeSetting);
  // The voice item's name is used only for banks other than 0 and 125; GetVoiceItem takes a
  // non-const document, hence the cast.
  if (in.bankMsb != 0 && in.bankMsb != 125) {
    if (const CVoiceItem* item = const_cast<CKZ1Doc&>(doc).GetVoiceItem(slot); item && item->GetName())
      in.itemName = item->GetName();
  }
  return QString::fromStdString(ChannelVoiceName(in));
}

void CChannelView::DrawCells(QPainter& p, const CKZ1Doc* doc) const {
  if (!doc) return;
  const int profile = platform::settings().GetOutputProfile();
  const bool allows = ProfileAllows(profile);
  const int chipMode = m_geometry.ChipMode();
  const int rows = m_geometry.VisibleRows();
  for (int i = 1; i < rows; ++i) {
    const int row = m_geometry.VPos() + i - 1;
    if (row > m_geometry.LastChannelRow()) break;
    const int channel = row - 1;
    // Absent channels keep their row but draw in grey, and their bank, program and voice name are
    // left out.
    const bool present = doc->GetChannelValue(channel) != 0;
    const int top = m_geometry.RowTop(row);
    const auto cell = [&](int c) { return QRect(m_geometry.ColumnLeft(c), top, m_geometry.Width(c), 20); };
    const auto text = [&](int c, const QString& t) {
      if (m_geometry.Width(c) <= 0) return;
      p.setPen(present ? QColor(Qt::black) : kAbsentText);
      p.drawText(cell(c), Qt::AlignCenter, t);
    };
    if (m_geometry.Width(ChannelGeometry::kKS) > 0) {
      const int ks = doc->GetChannelStatusHigh(channel);
      // In modes 3 and 5 KS has three states: 0 shows dashes, 2 a checked box, 1 an empty box.
      // Elsewhere any non-zero value is checked. A profile that blocks edits greys the boxes and
      // unchecks them.
      if (chipMode == 3 || chipMode == 5) {
        if (ks == 0 && allows) text(ChannelGeometry::kKS, QStringLiteral("----"));
        else DrawCheck(p, cell(ChannelGeometry::kKS), ks == 2 && allows, allows && present);
      } else {
        DrawCheck(p, cell(ChannelGeometry::kKS), ks != 0 && allows, allows && present);
      }
    }
    if (m_geometry.Width(ChannelGeometry::kVS) > 0)
      DrawCheck(p, cell(ChannelGeometry::kVS), allows && doc->GetChannelVS(channel) != 0, allows && present);
    if (m_geometry.Width(ChannelGeometry::kLED) > 0)
      DrawCheck(p, cell(ChannelGeometry::kLED), allows && doc->GetChannelLED(channel) != 0, allows && present);
    text(ChannelGeometry::kCTyp, allows ? KindText(doc->GetChannelKind(channel)) : QString());
    const int msb = doc->GetChannelBankMsb(channel);
    // Bank MSB 125 shows D; other banks show the slot counted from 1.
    text(ChannelGeometry::kVo, msb == 125 ? QStringLiteral("D")
                                          : QString::number(doc->GetChannelVoiceSlot(channel) + 1));
    text(ChannelGeometry::kC, QString::number(static_cast<unsigned>(doc->GetChannelWord(channel))));
    if (present) {
      text(ChannelGeometry::kBM, QString::number(msb & 0xFF));
      text(ChannelGeometry::kBL, QString::number(doc->GetChannelBankLsb(channel) & 0xFF));
      // The program number counts from 1 when the origin setting is on, otherwise from 0.
      const int originPch = platform::settings().GetOriginPch() ? 1 : 0;
      text(ChannelGeometry::kPch, QString::number((doc->GetChannelProgram(channel) & 0xFF) + originPch));
    }
    // The key range column is filled only in mode 1, from the low nibble of the voice record's
    // byte 32.
    if (m_geometry.Width(ChannelGeometry::kRegion) > 0 && chipMode == 1) {
      uint8_t voice[33] = {};
      doc->GetKZ1Voice(doc->GetChannelVoiceSlot(channel), voice);
      text(ChannelGeometry::kRegion, KeyRangeText(voice[32] & 0x0F));
    }
    if (m_geometry.Width(ChannelGeometry::kName) > 0) {
      const QRect name = cell(ChannelGeometry::kName);
      const QString label = present ? VoiceName(*doc, channel) : QString();
      // The selected channel's name is white on a navy fill inset by one pixel.
      if (channel == m_selected) {
        p.fillRect(name.adjusted(1, 1, -1, 0), kNavy);
        p.setPen(Qt::white);
      } else {
        p.setPen(present ? QColor(Qt::black) : kAbsentText);
      }
      p.drawText(name.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    if (m_geometry.Width(ChannelGeometry::kCv) > 0 && present) {
      const int part = doc->GetChannelPart(channel);
      if (part >= 1 && part <= 4) {
        const QRect c = cell(ChannelGeometry::kCv);
        // Each part 1..4 has its own picture; if the picture does not fit the cell, the part
        // number is written instead.
        const QPixmap mark = ui::PictureStore::Instance().Pixmap(2146 + part);
        if (mark.width() <= c.width() && mark.height() <= c.height()) {
          p.drawPixmap(c.center().x() - mark.width() / 2, c.center().y() - mark.height() / 2, mark);
        } else {
          text(ChannelGeometry::kCv, QString::number(part));
        }
      }
    }
  }
}

void CChannelView::DrawStreamRow(QPainter& p, const CKZ1Doc* doc) const {
  const int row = ChannelGeometry::kStreamPcmRow;
  // The stream row is drawn only in modes that have it and only while it lies among the rows
  // DrawRows draws.
  if (!doc || m_geometry.ExtraRows() == 0 || row < m_geometry.VPos() || row >= m_geometry.VPos() + m_geometry.VisibleRows() - 1)
    return;
  const int top = m_geometry.RowTop(row);
  const auto cell = [&](int c) { return QRect(m_geometry.ColumnLeft(c), top, m_geometry.Width(c), 20); };
  const bool inUse = doc->GetChannelUsed(16) != 0;
  const bool hasEvents = !doc->GetMidiListPCM()->empty();
  const int chipMode = m_geometry.ChipMode();
  p.setPen(inUse ? QColor(Qt::black) : kAbsentText);
  // In modes 3 and 5 the stream row's VS and LED boxes are checked when any used channel among the
  // first 16 has that setting.
  if (chipMode == 3 || chipMode == 5) {
    if (inUse) {
      bool vs = false;
      bool led = false;
      for (int k = 0; k < 16; ++k) {
        if (doc->GetChannelUsed(k) == 0) continue;
        vs = vs || doc->GetChannelVS(k) != 0;
        led = led || doc->GetChannelLED(k) != 0;
      }
      DrawCheck(p, cell(ChannelGeometry::kVS), vs, true);
      DrawCheck(p, cell(ChannelGeometry::kLED), led, true);
      p.setPen(Qt::black);
    }
    if (hasEvents) p.drawText(cell(ChannelGeometry::kCTyp), Qt::AlignCenter, ui::T("chview.streamPcm"));
  } else if (chipMode == 2 && hasEvents) {
    // Mode 2 shows the song setup's stream format instead.
    p.drawText(cell(ChannelGeometry::kCTyp), Qt::AlignCenter, StreamFormatText(doc->GetSongSetup().GetStreamMode()));
  }
}

void CChannelView::DrawRegion(QImage& image) const {
  if (!m_regionOn) return;
  const uint64_t start = m_geometry.WindowStart();
  const uint64_t end = m_geometry.WindowEnd();
  // The region draws only when on and when it overlaps the shown window.
  if (m_regionEnd < start || m_regionStart >= end) return;
  const ChannelRect area = m_geometry.DrawingArea();
  const int lineTop = ChannelGeometry::kHeaderBottom;
  const int lineHeight = area.Bottom() - lineTop;
  // The start mark appears only when the region starts after the window start. Its marker half is
  // ANDed with the image, so white marker pixels leave the background showing.
  if (m_regionStart > start) {
    const int x = static_cast<int>(m_geometry.XOfTick(m_regionStart));
    {
      QPainter p(&image);
      p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      // The left half of the marker sits just left of the start line.
      p.drawImage(x - 7, 28, m_marker, 0, 0, 8, 16);
    }
    // The painter has ended before this direct pixel write, and the inverted line stays visible on
    // any colour under it.
    InvertRect(image, QRect(x, lineTop, 1, lineHeight));
  }
  // The end mark appears only when the end lies strictly inside the window; the marker's right
  // half is drawn just right of the line.
  if (m_regionEnd > start && m_regionEnd < end) {
    const int x = static_cast<int>(m_geometry.XOfTick(m_regionEnd));
    {
      QPainter p(&image);
      p.drawImage(x, 28, m_marker, 8, 0, 8, 16);
    }
    InvertRect(image, QRect(x, lineTop, 1, lineHeight));
  }
}

void CChannelView::DrawPlayLine(QImage& image, const CKZ1Doc* doc) const {
  // The play line shows only in the play-follow refresh mode that UpdateView also uses.
  if (!doc || m_host.PlayPositionRefresh() != 1) return;
  const uint32_t tick = doc->TickToTime(m_host.CurrentPlayPosition());
  if (tick < m_geometry.WindowStart() || tick >= m_geometry.WindowEnd()) return;
  const ChannelRect area = m_geometry.DrawingArea();
  // A 3-pixel inverted stripe, so it stays visible over bars, cues and region lines.
  InvertRect(image, QRect(static_cast<int>(m_geometry.XOfTick(tick)), area.top, 3, area.height));
}

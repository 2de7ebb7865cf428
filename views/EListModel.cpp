/*
 * Builds the rows of the event list and serves them to a Qt table view. MakeEListContext takes one
 * snapshot of the settings and of the document's note-to-PCM-slot table. BuildEListRows walks the
 * chosen event list once through MakeEListRow. EListModel then holds the rows and formats a cell's
 * text only when the view asks for it, counting each request. Column titles, widths and alignment
 * come from one table, indexed by the same column numbers that EListRowText switches on.
 */
#include "views/EListModel.h"

#include "platform/host/HostServices.h"
#include "platform/strings/StringTable.h"

namespace {

struct Column {
  const char* title;  // string-table key
  int width;
  bool right;
};

// Each entry holds a string-table key for the header, a default width in pixels, and whether the
// column is right-aligned.
constexpr Column kColumns[kEListColumnCount] = {{"elist.tick", 50, true},     {"elist.ch", 35, true},
                                                {"elist.type", 150, false},   {"elist.value1", 55, false},
                                                {"elist.value2", 55, false},  {"elist.value3", 55, false}};

}  // namespace

EListContext MakeEListContext(const CKZ1Doc& doc, SongTabKind tab, int channel) {
  const platform::IAppSettings& settings = platform::settings();
  EListContext c;
  c.tab = tab;
  c.channel = channel;
  c.chipMode = settings.GetChipMode();
  c.outputProfile = settings.GetOutputProfile();
  c.originPch = settings.GetOriginPch();
  // The table is filled once for all 128 notes, so formatting a row never queries the document. A
  // slot value is cut down to a byte, and the row formatter treats 255 as "no slot" and shows the
  // note instead.
  for (int note = 0; note < 128; ++note) {
    c.slotByNote[static_cast<size_t>(note)] = static_cast<uint8_t>(doc.FindStreamPcmSlotByNote(note));
  }
  return c;
}

std::vector<EListRow> BuildEListRows(const CKZ1Doc& doc, const EListContext& context) {
  const CKZ1Doc::EventList& list =
      context.tab == SongTabKind::StreamPcm ? *doc.GetMidiListPCM() : *doc.GetMidiList();
  std::vector<EListRow> rows;
  // This is an upper bound, because events that MakeEListRow rejects add no row.
  rows.reserve(list.size());
  for (const auto& event : list) {
    if (auto row = MakeEListRow(*event, context)) rows.push_back(*row);
  }
  return rows;
}

void EListModel::Reset(std::vector<EListRow> rows, int originNote) {
  beginResetModel();
  m_rows = std::move(rows);
  m_originNote = originNote;
  // The counter restarts with each reset, so FormattedCount measures only requests made since the
  // new rows arrived.
  m_formatted = 0;
  endResetModel();
}

int EListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int EListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kEListColumnCount; }

QVariant EListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kEListColumnCount) return {};
  if (role == Qt::DisplayRole) {
    // Texts are built here on each request and never cached, so only the rows the view draws cost
    // formatting.
    ++m_formatted;
    return QString::fromStdString(EListRowText(m_rows[static_cast<size_t>(index.row())], index.column(), m_originNote));
  }
  if (role == Qt::TextAlignmentRole) {
    const Qt::Alignment align = kColumns[index.column()].right ? Qt::AlignRight : Qt::AlignLeft;
    return QVariant::fromValue(align | Qt::AlignVCenter);
  }
  if (role == Qt::UserRole) {
    // The event pointer goes out as an integer so a caller can map a selected row back to its
    // event.
    return QVariant::fromValue(reinterpret_cast<quintptr>(m_rows[static_cast<size_t>(index.row())].event));
  }
  return {};
}

QVariant EListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kEListColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(ColumnTitle(section));
  if (role == Qt::TextAlignmentRole) {
    const Qt::Alignment align = kColumns[section].right ? Qt::AlignRight : Qt::AlignLeft;
    return QVariant::fromValue(align | Qt::AlignVCenter);
  }
  return {};
}

std::string EListModel::ColumnTitle(int column) {
  // Out-of-range columns give an empty title and a width of 0 rather than indexing past the table.
  return column >= 0 && column < kEListColumnCount ? platform::Text(kColumns[column].title) : std::string();
}

int EListModel::ColumnWidth(int column) { return column >= 0 && column < kEListColumnCount ? kColumns[column].width : 0; }

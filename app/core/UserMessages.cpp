// User messages by string-table id and the access log, on top of a presenter.
#include "app/core/UserMessages.h"

#include "app/core/MessageStyle.h"
#include "app/core/TrillotApp.h"
#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"

// Holds references only: the application, the presenter and the string table must outlive this
// object.
UserMessages::UserMessages(CTrillotApp& app, IMessagePresenter& presenter,
                           const platform::StringTable& strings)
    : m_app(app), m_presenter(presenter), m_strings(strings) {}

std::optional<std::string> UserMessages::FormatMessageText(int id, const platform::FormatArgs& args) const {
  std::optional<std::string_view> text = m_strings.Find(id);
  // An id without text gives nothing, and the callers then show nothing.
  if (!text) return std::nullopt;
  // Sized to the result: a translated template can be far shorter than what it expands to.
  return platform::FormatPrintf(*text, args);
}

int UserMessages::ShowMessage(int id, const platform::FormatArgs& args) {
  return ShowMessageWithDetail(id, args, {});
}

int UserMessages::ShowMessageWithDetail(int id, const platform::FormatArgs& args,
                                        const std::string& detail) {
  std::optional<std::string> text = FormatMessageText(id, args);
  if (!text) return -1;
  // A detail "disk full" turns the text "Cannot save." into "Cannot save.\n- disk full".
  if (!detail.empty()) *text += "\n- " + detail;
  // Counted before presenting, so ShownCount lets callers such as the KZ-1 export see that a
  // message went out.
  ++m_shown;
  return m_presenter.Present(*text, GetMessageStyle(id), 0);
}

int UserMessages::DoMessageBoxUnlessBatch(int defaultAnswer, const std::string& text, unsigned style,
                                          int helpId) {
  // Counted even in a batch run, where the text is only noted and the default answer is returned
  // without waiting.
  ++m_shown;
  if (m_app.HasOutputPath()) {
    m_presenter.Note(text);
    return defaultAnswer;
  }
  return m_presenter.Present(text, style, helpId);
}

void UserMessages::NoteForBatch(const std::string& text) {
  // A note is not counted in ShownCount.
  if (m_app.HasOutputPath()) m_presenter.Note(text);
}

void UserMessages::SayForBatch(const std::string& text) {
  if (!m_app.HasOutputPath()) return;
  ++m_shown;
  m_presenter.Present(text, message_box::kOk | message_box::kIconStop, 0);
}

void UserMessages::ShowBoxForBatch(const std::string& text) {
  if (!m_app.HasOutputPath()) return;
  ++m_shown;
  m_presenter.ShowOnly(text, message_box::kOk | message_box::kIconStop);
}

void UserMessages::AddAccessLog(int id, const std::string& detail, const platform::FormatArgs& args) {
  // Without a main window the entry is dropped before its title is formatted.
  if (!platform::ui().HasMainWindow()) return;
  std::optional<std::string> title = FormatMessageText(id, args);
  if (!title) return;
  // A full log drops the entry and leaves the window alone.
  if (m_app.GetAccessLog().AppendAccessLogLines(*title, detail)) platform::ui().AccessLogChanged();
}

/*
 * Feeds the event-density graph. Each message key the song produces becomes one sample of its
 * first and second values, which the shared graph pane sorts and paints. Rebuilding the samples
 * also refreshes the time signatures and, when there are samples, the scroll range. The frame
 * wraps the pane in an MDI window that saves its placement when destroyed.
 */
#include "views/EventDensWnd.h"

#include "song/document/KZ1Doc.h"
#include "uikit/UiText.h"
#include "views/GraphFrame.h"
#include "views/SongViewHost.h"

CEventDensWnd::CEventDensWnd(ISongViewHost& host, QWidget* parent) : CGraphPane(host, parent) { BuildSamples(); }

void CEventDensWnd::BuildSamples() {
  const CKZ1Doc* doc = m_host.Document();
  std::vector<GraphSample> samples;
  if (doc) {
    std::vector<CMsgKey> keys;
    doc->MakeMsgKeys(keys);
    samples.reserve(keys.size());
    for (const CMsgKey& k : keys) samples.push_back({k.GetFirst(), k.GetSecond()});
  }
  SetSamples(std::move(samples));
  // Without samples the bars keep what they had.
  if (doc && !Samples().empty()) {
    m_graphLength = doc->GetGraphLength();
    ResetScrollBars(m_graphLength);
  }
  CollectMeters();
  update();
}

int CEventDensWnd::SetChipMode(int) { return 1; }

void CEventDensWnd::SetLimit(uint32_t limit) {
  m_limit = limit;
  update();
}

void CEventDensWnd::Refresh() {
  // A play-position refresh only repaints. Any other refresh rebuilds the samples, the scroll
  // range and the time signatures.
  if (m_host.PlayPositionRefresh()) {
    update();
    return;
  }
  BuildSamples();
}

CGraphPane::Style CEventDensWnd::GraphStyle() const { return {"T1016.title", kFullScale, kGridStep, false}; }

CKZ3EventDensFrm::CKZ3EventDensFrm(ISongViewHost& host, ui::IFrameSlots* frameSlots, QWidget* parent)
    : ui::MdiFrame(kClassName, 0, frameSlots, parent) {
  m_pane = new CEventDensWnd(host, this);
  SetUpGraphFrame(*this, m_pane, ui::T("T1016.caption"), true);
}

CKZ3EventDensFrm::~CKZ3EventDensFrm() { SavePlacement(); }

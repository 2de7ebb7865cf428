// What a main frame without a window does when asked to show, place or refresh it: nothing.
#pragma once

#include "app/core/MainFrame.h"

class WindowlessMainFrame : public IMainFrame {
 public:
  WindowPlacement GetPlacement() const override { return m_placement; }
  PlacementRect GetWindowRect() const override { return {0, 0, 800, 600}; }
  void SetPlacement(const WindowPlacement& placement) override { m_placement = placement; }
  void ShowWindow(int) override {}
  void UpdateWindow() override {}
  void DragAcceptFiles(bool) override {}
  void DestroyWindow() override {}
  /// Posted commands wait for a message loop that never shows them a window.
  void PostCommand(int) override {}
  void UpdateReportBar() override {}
  void UpdateSongWindows() override {}
  void UpdateVoiceWindows() override {}
  bool GetTBOption() const override { return false; }
  void OnStop() override {}

 private:
  WindowPlacement m_placement;
};

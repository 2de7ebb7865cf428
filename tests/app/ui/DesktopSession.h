// Test helpers: a real display for process tests (an X server of the test's own with a window
// manager that draws title bars), what the tests ask the X server, and the user's hand on it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace desktoptest {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool Contains(const Rect& r) const {
    return r.x >= x && r.y >= y && r.Right() <= Right() && r.Bottom() <= Bottom();
  }
  bool operator==(const Rect&) const = default;
};

/// How a failed expectation shows a rectangle.
inline void PrintTo(const Rect& r, std::ostream* out) {
  *out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

/// Xvfb with openbox managing it, on a display number the server picks itself; both end with
/// this object.
class DesktopSession {
 public:
  static constexpr int kWidth = 1600;
  static constexpr int kHeight = 1000;
  /// The programs this desktop needs that are not installed, for a test's skip message (empty when
  /// all are; scripts/deps.sh installs them).
  static std::string Missing();

  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  /// The DISPLAY value; empty when the server or the window manager did not start.
  const std::string& Display() const { return m_display; }
  static Rect Screen() { return {0, 0, kWidth, kHeight}; }

  /// The rectangle on the screen of the window manager's frame around a client window (its
  /// decorations included); none while the window is not shown.
  std::optional<Rect> FrameOf(unsigned long window) const;

  /// The user's hand: xdotool with these arguments on the display; true when it did it.
  bool Hand(const std::string& arguments) const;
  /// A left click at a point of the screen.
  bool Click(int x, int y) const;

 private:
  bool WindowManagerRuns() const;

  std::string m_home;
  std::string m_display;
  pid_t m_server = -1;
  pid_t m_windowManager = -1;
};

}  // namespace desktoptest

// Fonts for a run whose windows are never drawn.
#pragma once

namespace ui {

/// Gives the font library a configuration of its own that holds no fonts, so that the system's
/// font configuration (dozens of XML files, the first font lookup of the process) is never read.
/// Text is still laid out, with Qt's stand-in font, and sizes stay whole numbers; only nothing
/// can be drawn as it would look. For a run that shows no window: call once, before the first
/// text is laid out. False when Qt's font library is not loaded (nothing then changes).
bool UseNoSystemFonts();

}  // namespace ui

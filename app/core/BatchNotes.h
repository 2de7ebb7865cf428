// The program's own lines about a batch run and its start: why nothing was written, what
// ended it, and a display it could not use. Every name in them is printable.
#pragma once

#include <string>
#include <vector>

/// The text of a named entry of the user-interface language, `fallback` when it has none.
std::string ProgramText(const char* key, const char* fallback);

/// "Nothing was written to" the output.
std::string NothingWrittenText(const std::string& output);

/// "Can not open" the song, with the reason when it cannot be read as a regular file at all, is
/// larger than its reader takes, is empty, or is a format-0 Standard MIDI File whose time
/// division times no tick.
std::string CannotOpenText(const std::string& song);

/// CannotOpenText, when its reason is the program's own (the song is larger than its reader
/// takes, empty, or of a division that times no tick) and not the system's; else empty. No
/// reader's box says it.
std::string OwnRefusalText(const std::string& song);

/// A batch run wrote another file than the output named (a Save As after a failed save): which.
std::string WrittenInsteadText(const std::string& written, const std::string& output);

/// No song was given, and which arguments were taken for none (empty ones left out).
std::string NoSongText(const std::vector<std::string>& unused);

/// The output's name ends in none of the endings a command takes.
std::string UnknownEndingText(const std::string& output, const std::vector<std::string>& endings);

/// What a signal that ends the program says: with "%s" for the signal's name.
std::string StoppedText();

/// A display that cannot be opened: a batch conversion then runs without one; any other start
/// ends.
std::string DisplayUnusableText(const std::string& display, bool batch);

/*
 * Works out the text that names a channel's voice. ChannelVoiceName first looks at bank MSB. With
 * MSB 0, a melodic channel gets its General MIDI program name, and the drum channel (index 9) gets
 * a PCM kit name picked by output profile, maker id and mode setting. MSB 125 goes to DrumKitName,
 * and any other bank shows the caller's item name.
 */
#include "views/ChannelVoiceName.h"

#include "platform/strings/StringTable.h"
#include "platform/text/Format.h"
#include "song/GMNames.h"

namespace {

constexpr int kDrumChannel = 9;

bool IsPhraseProfile(int profile) { return profile == 4 || profile == 6; }

std::string User(int n) { return platform::Format(platform::Text("chview.drumUser"), n); }

// The drum kits' names in the user-interface language.
std::string F4Pcm() { return platform::Text("chview.drumF4Pcm"); }
std::string F2Pcm() { return platform::Text("chview.drumF2Pcm"); }
std::string F4() { return platform::Text("chview.drumF4"); }
std::string F2() { return platform::Text("chview.drumF2"); }

}  // namespace

// A program outside 0..10 or a mode setting outside 0..2 gives an empty name. Example: program 3
// under an ordinary profile takes the default case and shows user kit 2. Under profile 4 or 6 with
// chip mode 3, the same program shows user kit 3.
std::string DrumKitName(int program, int chipMode, int outputProfile, int makerId, int modeSetting) {
  if (program < 0 || program > 10 || modeSetting < 0 || modeSetting > 2) return {};
  const bool f4 = modeSetting == 0;
  // Phrase profiles in chip mode 3 shift the user kits up by one and have no PCM kits.
  if (IsPhraseProfile(outputProfile) && chipMode == 3) {
    if (program == 0) return f4 ? F4() : F2();
    if (program == 10) return F2();
    return User(program);
  }
  switch (program) {
    case 0: return f4 ? F4Pcm() : F2Pcm();
    case 1: return f4 ? F4() : F2();
    case 10:
      // Only mode setting 0 under profile 1 or 7, with a maker id other than 4, names the F4 PCM
      // kit for program 10; every other case gets the F2 PCM kit.
      if (f4 && !IsPhraseProfile(outputProfile) && (outputProfile == 1 || outputProfile == 7) && makerId != 4)
        return F4Pcm();
      return F2Pcm();
    default: return User(program - 1);
  }
}

std::string ChannelVoiceName(const ChannelVoiceNameInput& in) {
  if (in.bankMsb == 0) {
    if (in.channel != kDrumChannel) {
      const char* gm = GetGMProgramName(0, static_cast<uint8_t>(in.bankLsb), static_cast<uint8_t>(in.program));
      return gm ? gm : "";
    }
    // Outside profiles 1 and 7 the drum channel always names the F2 PCM kit; inside them the maker
    // id decides, and maker ids other than 1, 2 and 4 give an empty name.
    if (in.outputProfile != 1 && in.outputProfile != 7) return F2Pcm();
    if (in.makerId == 1 || in.makerId == 2) {
      if (in.modeSetting == 0) return F4Pcm();
      if (in.modeSetting == 1 || in.modeSetting == 2) return F2Pcm();
      return {};
    }
    return in.makerId == 4 ? F2Pcm() : "";
  }
  if (in.bankMsb == 125) return DrumKitName(in.program, in.chipMode, in.outputProfile, in.makerId, in.modeSetting);
  return in.itemName;
}

#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those not yet installed.
# "deps.sh fuzz" adds clang with its libFuzzer runtime, which only scripts/fuzz needs.
set -euo pipefail

# mold links the test programs much faster than GNU ld (CMakeLists.txt picks it when present).
packages=(cmake ninja-build g++ mold pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev ccache
          qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
          # Chinese interface: a compact CJK font and Qt's own translations.
          fonts-wqy-microhei qt6-translations-l10n
          # Independent readers of the Standard MIDI Files the program writes, for the tests.
          midicsv python3-mido
          # A display of the tests' own, a hand to answer the boxes shown on it, and a look at
          # its keyboard (no key may stay down after an answer).
          xvfb xdotool xinput
          # Where the threads of a JACK test program that hangs were (scripts/with-jack).
          gdb)
# MIDI: RtMidi with the JACK and ALSA development files, and a JACK server for the tests
# (scripts/with-jack). Installed without their recommendations, which pull in a GUI.
midi_packages=(librtmidi-dev libjack-jackd2-dev libasound2-dev jackd2)
# A window manager that draws title bars, for the tests of where windows land on a real display;
# without its recommendations too (they bring a configuration program and a screenshot tool).
wm_packages=(openbox)
if [[ "${1:-}" == "fuzz" ]]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

# One query for all of them: a package dpkg does not know is missing too (dpkg-query lists only
# the others, and complains on standard error).
declare -A installed=()
for p in $(dpkg-query -W -f='${Status} ${Package}\n' "${packages[@]}" "${midi_packages[@]}" \
             "${wm_packages[@]}" 2>/dev/null | sed -n 's/^[a-z]* ok installed //p' || true); do
  installed[$p]=1
done
missing=()
for p in "${packages[@]}"; do [[ -n "${installed[$p]:-}" ]] || missing+=("$p"); done
missing_bare=()
for p in "${midi_packages[@]}" "${wm_packages[@]}"; do [[ -n "${installed[$p]:-}" ]] || missing_bare+=("$p"); done
if ((${#missing[@]} + ${#missing_bare[@]})); then
  # Standard output stays the caller's: scripts/run hands it to the program.
  {
    echo "Installing: ${missing[*]} ${missing_bare[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    if ((${#missing[@]})); then apt-get install -y -qq "${missing[@]}"; fi
    if ((${#missing_bare[@]})); then apt-get install -y -qq --no-install-recommends "${missing_bare[@]}"; fi
  } >&2
fi

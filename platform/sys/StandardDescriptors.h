// The three standard descriptors of a process started with some of them closed.
#pragma once

namespace platform {

/// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null. Called first in main,
/// before anything else opens a file: a file opened later would otherwise take the free number
/// and receive what the program prints or read what it takes for its input.
void OpenClosedStandardDescriptors();

}  // namespace platform

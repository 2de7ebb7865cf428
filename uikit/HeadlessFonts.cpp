#include "uikit/HeadlessFonts.h"

#include <dlfcn.h>

namespace ui {

bool UseNoSystemFonts() {
  // The library Qt's font database was linked with, if it is loaded: nothing is loaded here.
  void* fontconfig = ::dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!fontconfig) return false;
  using Create = void* (*)();
  using SetCurrent = int (*)(void*);
  auto create = reinterpret_cast<Create>(::dlsym(fontconfig, "FcConfigCreate"));
  auto setCurrent = reinterpret_cast<SetCurrent>(::dlsym(fontconfig, "FcConfigSetCurrent"));
  bool done = false;
  if (create && setCurrent) {
    // Once current, the library's first initialisation keeps it instead of loading the system's.
    // It stays current to the end of the process, so it is not destroyed here.
    if (void* empty = create()) done = setCurrent(empty) != 0;
  }
  ::dlclose(fontconfig);
  return done;
}

}  // namespace ui

// Test helpers beside ProgramFolder: a built plug-in loaded as the program loads it, and one
// conversion through one of its entries.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SmfBytes.h"
#include "TestPaths.h"
#include "app/CnvParam.h"

namespace startuptest {

/// One conversion through a plug-in entry; fails the test when the plug-in refuses.
inline Bytes Convert(CnvEntryFunc entry, const Bytes& source, uint32_t flags,
                     const std::string& what) {
  Bytes src(source);
  Bytes dst(std::max<size_t>(1 << 20, source.size() * 16));
  CnvParam param{};
  param.flags = flags;
  param.src = src.data();
  param.srcSize = static_cast<uint32_t>(src.size());
  param.dst = dst.data();
  param.dstSize = static_cast<uint32_t>(dst.size());
  const uint32_t result = entry ? entry(&param, sizeof param) : 0;
  EXPECT_TRUE(IsConvertSuccess(result)) << what << " refused: 0x" << std::hex << result;
  if (!IsConvertSuccess(result)) return {};
  dst.resize(result);
  return dst;
}

/// A plug-in of the build, opened with RTLD_LOCAL as the binder opens it.
class Plugin {
 public:
  explicit Plugin(const std::string& file)
      : m_handle(
            dlopen((std::string(TRILLOT_BIN_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~Plugin() {
    if (m_handle) dlclose(m_handle);
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  bool Loaded() const { return m_handle != nullptr; }
  CnvEntryFunc Entry(const char* name) const {
    return reinterpret_cast<CnvEntryFunc>(m_handle ? dlsym(m_handle, name) : nullptr);
  }

 private:
  void* m_handle;
};

}  // namespace startuptest

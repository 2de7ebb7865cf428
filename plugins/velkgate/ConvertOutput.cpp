// How both conversions hand their bytes to the caller's destination.
#include "plugins/velkgate/ConvertOutput.h"

#include <cstring>

#include "song/MemStream.h"

namespace velkgate {

uint32_t CopyToDestination(CnvParam& param, const CMemStream& bytes) {
  return CopyToDestination(param, bytes.GetData(), static_cast<uint32_t>(bytes.GetSize()));
}

uint32_t CopyToDestination(CnvParam& param, const uint8_t* bytes, uint32_t n) {
  if (!param.dst || n > param.dstSize) return CNVERR_DSTSIZE;
  if (n > 0) std::memcpy(param.dst, bytes, n);
  param.dstSize = n;
  return n;
}

}  // namespace velkgate

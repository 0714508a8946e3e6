// Treats the input as the redo record VELMO.RDO found at start-up. Whatever
// the bytes, decoding reads only inside them, and what decodes is exactly
// what the encoder writes for it.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "store/redo_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<velmo::store::RedoRecord> record = velmo::store::DecodeRedoRecord(bytes);
  if (record && velmo::store::EncodeRedoRecord(*record) != bytes) std::abort();
  return 0;
}

// Treats the input as the redo record VELMO.RDO found at start-up. Whatever
// the bytes, decoding reads only inside them, what decodes is exactly what
// the encoder writes for it, and no month of it has a temporary file that
// is its own text file (the recovery would rename the month over itself).
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "store/redo_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<velmo::store::RedoRecord> record = velmo::store::DecodeRedoRecord(bytes);
  if (!record) return 0;
  if (velmo::store::EncodeRedoRecord(*record) != bytes) std::abort();
  for (const velmo::store::RedoMonth& month : record->months) {
    if (velmo::store::TemporaryNameOf(*record, month) == month.text_file_name) std::abort();
  }
  return 0;
}

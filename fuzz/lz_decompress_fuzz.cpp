// Feeds arbitrary bytes to the entry decoder as a container, and packs and
// unpacks them as a text; the round trip must give the text back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/lz_codec.h"
#include "store/store_format.h"

namespace {

constexpr size_t kMaxText = velmo::store::kMaxEntryText;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using velmo::store::Compress;
  using velmo::store::Decompress;

  // Exactly sized buffers, so that the address sanitizer catches a write
  // past the capacity or a read past the container.
  if (size >= 1 && size <= 0xFFFF) {
    std::vector<uint8_t> text(kMaxText);
    if (Decompress(data, static_cast<uint16_t>(size), text.data(), text.size()) > kMaxText) std::abort();
  }

  if (size >= 1 && size <= kMaxText) {
    std::vector<uint8_t> container(size + 1);
    uint16_t packed = Compress(data, static_cast<uint16_t>(size), container.data());
    if (packed > size + 1) std::abort();
    std::vector<uint8_t> text(kMaxText);
    uint16_t unpacked = Decompress(container.data(), packed, text.data(), text.size());
    if (unpacked != size || std::memcmp(text.data(), data, size) != 0) std::abort();
  }
  return 0;
}

// Treats the input as a sealed journal's VELMO.KEY (first byte even) or its
// VELMO.SLP (first byte odd), as someone who can write the folder may leave
// them. Whatever the bytes:
// - a key file's limits are never beyond the cap, and a file whose limits
//   are not readable or beyond it is refused without deriving a key;
// - a key file opens only under the password it was made with (the seeds
//   hold one made with "Lilie7" and the smallest limits);
// - a progress record decodes only under its own key, and what decodes
//   is what the encoder writes for it.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "store/seal_pass.h"
#include "store/sealing.h"

namespace {

const velmo::store::DataKey& KeyOfTheRecords() {
  static velmo::store::DataKey* key = [] {
    auto* made = new velmo::store::DataKey();
    for (size_t i = 0; i < 32; ++i) made->bytes()[i] = static_cast<uint8_t>(0x11 + i);
    for (size_t i = 0; i < velmo::store::kJournalIdSize; ++i) made->journal_id()[i] = 0x5A;
    return made;
  }();
  return *key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || !velmo::store::SodiumReady()) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    const std::optional<velmo::store::KeyDerivationLimits> limits =
        velmo::store::KeyFileLimits(bytes);
    if (!limits) {
      // Not of the form, or too costly: refused before any derivation.
      if (velmo::store::OpenKeyFile(bytes, "Lilie7").ok()) std::abort();
      return 0;
    }
    // The library's "sensitive" limits: 4 passes over 1 GiB.
    if (limits->operations > 4 || limits->memory > (uint64_t{1} << 30)) {
      std::abort();
    }
    // Deriving is what the file asks for; only cheap limits are tried, so
    // that the fuzzer spends its time on the form.
    if (limits->operations > 1 || limits->memory > 64 * 1024) return 0;
    if (velmo::store::OpenKeyFile(bytes, "Lilie8").ok()) std::abort();
    (void)velmo::store::OpenKeyFile(bytes, "Lilie7");
    return 0;
  }
  const std::optional<velmo::store::SealProgress> progress =
      velmo::store::DecodeSealProgress(bytes, KeyOfTheRecords());
  if (!progress) return 0;
  const std::string again = velmo::store::EncodeSealProgress(*progress, KeyOfTheRecords());
  if (velmo::store::DecodeSealProgress(again, KeyOfTheRecords()) != progress) std::abort();
  return 0;
}

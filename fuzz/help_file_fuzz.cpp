// Help files come from disk and may be damaged: the reader must refuse any
// byte string it cannot use and never read out of bounds. The checksum would
// stop most mutations at the door, so the target also tries each input with
// its size and checksum fields made right, to reach the structure checks.
#include <cstdint>
#include <cstring>
#include <string>

#include "toolkit/help/help_file.h"

namespace {

void Read(const std::string& bytes) {
  tk::HelpFile file = tk::HelpFile::FromBytes(bytes);
  if (!file.ok()) return;
  for (const tk::HelpContext& context : file.contexts()) {
    int number = file.topicOfContext(context.context);
    const tk::HelpTopic* topic = number >= 0 ? file.topic(static_cast<size_t>(number)) : nullptr;
    if (topic == nullptr) __builtin_trap();
    for (const tk::HelpCrossReference& reference : topic->references) {
      if (reference.line >= topic->lines.size()) __builtin_trap();
      if (file.topic(reference.target) == nullptr) __builtin_trap();
    }
  }
}

void PutLittleEndian32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Read(bytes);
  if (bytes.size() >= tk::kHelpFileHeaderSize) {
    std::memcpy(bytes.data(), tk::kHelpFileMagic, 4);
    PutLittleEndian32(bytes, 16, static_cast<uint32_t>(bytes.size()));
    PutLittleEndian32(bytes, 20, 0);
    PutLittleEndian32(bytes, 20, tk::HelpFileChecksum(bytes));
    Read(bytes);
  }
  return 0;
}

// Whatever bytes a terminal (or something pretending to be one) sends, the
// key decoder must turn them into key and mouse events without crashing, and
// it must not matter how the bytes were split into reads.
#include <cstdint>
#include <string_view>
#include <vector>

#include "toolkit/terminal/key_decoder.h"

namespace {

struct Decoded {
  tk::InputKind kind;
  tk::KeyCode code;
  uint8_t modifiers;
  int x;
  int y;
  tk::MouseAction action;
  bool operator==(const Decoded&) const = default;
};

std::vector<Decoded> Decode(std::string_view bytes, size_t piece) {
  tk::KeyDecoder decoder;
  std::vector<Decoded> out;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    decoder.feed(bytes.substr(at, piece));
    while (decoder.hasInput()) {
      tk::TerminalInput input = decoder.takeInput();
      out.push_back({input.kind, input.key.code, input.key.modifiers, input.mouse.x,
                     input.mouse.y, input.mouse.action});
    }
  }
  decoder.inputPaused();
  while (decoder.hasInput()) {
    tk::TerminalInput input = decoder.takeInput();
    out.push_back({input.kind, input.key.code, input.key.modifiers, input.mouse.x, input.mouse.y,
                   input.mouse.action});
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<Decoded> whole = Decode(bytes, bytes.size() + 1);
  if (Decode(bytes, 1) != whole) __builtin_trap();
  return 0;
}

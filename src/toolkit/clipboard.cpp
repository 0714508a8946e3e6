#include "toolkit/clipboard.h"

namespace tk {

// A function-local static is built on the first call and returned as the same object on every
// call.
Clipboard& ProgramClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

}  // namespace tk

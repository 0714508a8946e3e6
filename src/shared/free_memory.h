// The free memory as the journal reports and checks it: a figure the
// environment gives (store::Environment::FreeMemory), handed to the screens
// that show it or keep a reserve, so that tests choose it.
#pragma once

#include <cstdint>
#include <functional>

namespace velmo {

using FreeMemorySource = std::function<uint64_t()>;

}  // namespace velmo

// The command line's names for what an output file needs: the one rule of
// what may be written as an output, and its writer, are the store's
// (store/output_file.h), shared with printing.
#pragma once

#include <string>

#include "store/output_file.h"
#include "store/status.h"

namespace velmo::cli {

using store::ErrorReason;
using store::OutputFile;

// "<file>: <reason>" in German.
std::string FailureText(const store::Status& status);

}  // namespace velmo::cli

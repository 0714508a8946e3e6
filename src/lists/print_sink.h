// Where the print output goes: a file or the printer spooler's input that
// the caller opened, or memory in tests.
#pragma once

#include <string>
#include <string_view>

#include "store/status.h"

namespace velmo::lists {

class PrintSink {
 public:
  virtual ~PrintSink() = default;
  // Writes every byte or fails with the sink's name and errno.
  virtual store::Status Write(std::string_view bytes) = 0;
};

class StringPrintSink : public PrintSink {
 public:
  store::Status Write(std::string_view bytes) override {
    bytes_ += bytes;
    return store::Status::Ok();
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace velmo::lists

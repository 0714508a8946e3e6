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

// Writes to a descriptor that the caller opened and closes; `name` is what
// an error names (the typed file name, or "PRN").
class FileDescriptorPrintSink : public PrintSink {
 public:
  FileDescriptorPrintSink(int descriptor, std::string name)
      : descriptor_(descriptor), name_(std::move(name)) {}
  store::Status Write(std::string_view bytes) override;

 private:
  int descriptor_;
  std::string name_;
};

}  // namespace velmo::lists

// Where the print output goes: a file or the printer spooler's input that
// the caller opened, or memory in tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/file_system.h"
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

// Writes, through the file layer, to a file that the caller opened and
// closes; the bytes follow each other from the start of the file.
class FilePrintSink : public PrintSink {
 public:
  FilePrintSink(store::FileSystem& files, store::FileHandle file) : files_(files), file_(file) {}
  store::Status Write(std::string_view bytes) override;

 private:
  store::FileSystem& files_;
  store::FileHandle file_;
  uint64_t written_ = 0;
};

}  // namespace velmo::lists

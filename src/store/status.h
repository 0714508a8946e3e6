// Errors of the store travel as values: a Status names the operation, the
// file and the system's error number, so that the caller can show the user
// which file failed and why without the store knowing anything of the screen.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace velmo::store {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success

  static Status Ok() { return Status(); }
  // `error` is an errno value and must not be 0.
  static Status Error(std::string operation, std::string file_name, int error) {
    Status status;
    status.operation_ = std::move(operation);
    status.file_name_ = std::move(file_name);
    status.error_ = error;
    return status;
  }
  // The same with a German sentence that says what is wrong and names the
  // file: Message() is that sentence, for problems no system error text
  // describes (a damaged or foreign key file, a forged progress record).
  static Status Refusal(std::string operation, std::string file_name, int error,
                        std::string sentence) {
    Status status = Error(std::move(operation), std::move(file_name), error);
    status.sentence_ = std::move(sentence);
    return status;
  }

  bool ok() const { return error_ == 0; }
  const std::string& operation() const { return operation_; }
  const std::string& file_name() const { return file_name_; }
  int error() const { return error_; }
  // The sentence of a Refusal; empty otherwise.
  const std::string& sentence() const { return sentence_; }

  // "file name: system error text", the line an error box shows (a
  // Refusal's sentence instead).
  std::string Message() const;
  // The message with the operation in front, for logs and test output.
  std::string Describe() const;

 private:
  std::string operation_;
  std::string file_name_;
  int error_ = 0;
  std::string sentence_;
};

// A value or the Status that explains why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}         // NOLINT: implicit on purpose
  Result(Status status) : status_(std::move(status)) {  // NOLINT
    assert(!status_.ok());
  }

  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }

  T& value() {
    assert(ok());
    return *value_;
  }
  const T& value() const {
    assert(ok());
    return *value_;
  }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  Status status_;
  std::optional<T> value_;
};

}  // namespace velmo::store

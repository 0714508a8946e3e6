/*
 * Renders a Status as text: a Refusal's sentence, or the file name with strerror text; Describe
 * prefixes the operation.
 */
#include "store/status.h"

#include <cstring>

namespace velmo::store {

std::string Status::Message() const {
  if (ok()) return "OK";
  if (!sentence_.empty()) return sentence_;
  return file_name_ + ": " + std::strerror(error_);
}

std::string Status::Describe() const {
  if (ok()) return "OK";
  return operation_ + " " + Message();
}

}  // namespace velmo::store

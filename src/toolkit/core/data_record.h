// A dialog's data record: an ordered list of typed fields that the dialog's
// controls read and write in insertion order (an input line one text, check
// boxes one number, a list box one list). The dialog loads it before it runs
// and writes it back unless the run ends with cancel.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace tk {

// A list box's data: its texts and the focused one.
struct ListData {
  std::vector<std::string> items;
  int focused = 0;
  friend bool operator==(const ListData&, const ListData&) = default;
};

using DataField = std::variant<uint32_t, std::string, ListData>;

class DataRecord {
 public:
  DataRecord() = default;
  DataRecord(std::initializer_list<DataField> fields) : fields_(fields) {}

  size_t size() const { return fields_.size(); }
  void add(DataField field) { fields_.push_back(std::move(field)); }
  DataField& field(size_t index) { return fields_.at(index); }
  const DataField& field(size_t index) const { return fields_.at(index); }
  // Writes field `index`, growing the record when it is shorter.
  void set(size_t index, DataField field) {
    if (index >= fields_.size()) fields_.resize(index + 1);
    fields_[index] = std::move(field);
  }

  // Typed reading; a field of another type (or none) reads as empty.
  uint32_t number(size_t index) const;
  std::string text(size_t index) const;
  ListData list(size_t index) const;

  friend bool operator==(const DataRecord&, const DataRecord&) = default;

 private:
  std::vector<DataField> fields_;
};

inline uint32_t DataRecord::number(size_t index) const {
  if (index >= fields_.size()) return 0;
  const uint32_t* value = std::get_if<uint32_t>(&fields_[index]);
  return value ? *value : 0;
}

inline std::string DataRecord::text(size_t index) const {
  if (index >= fields_.size()) return {};
  const std::string* value = std::get_if<std::string>(&fields_[index]);
  return value ? *value : std::string();
}

inline ListData DataRecord::list(size_t index) const {
  if (index >= fields_.size()) return {};
  const ListData* value = std::get_if<ListData>(&fields_[index]);
  return value ? *value : ListData();
}

}  // namespace tk

// A YAML document read whole into a small tree, through libyaml: the month
// files of RedNotebook and the front matter of day files. Only what those
// need: scalars as written, sequences and mappings in the order of the file.
// Aliases are followed, but the tree is bounded in depth and in nodes, so
// that no file can make it grow without end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::cli {

struct YamlEntry;

struct YamlNode {
  enum class Kind { kScalar, kSequence, kMapping };
  Kind kind = Kind::kScalar;
  std::string value;    // a scalar's text (UTF-8)
  bool plain = false;   // a scalar written without quotes or block indicator
  size_t line = 0;      // where the node starts, counted from 1
  std::vector<YamlNode> items;                         // a sequence
  std::vector<YamlEntry> entries;  // a mapping

  // A plain scalar that YAML reads as nothing: empty, "~" or "null".
  bool IsNull() const;
};

struct YamlEntry {
  YamlNode key;
  YamlNode value;
};

// The deepest nesting and the most nodes a document may have.
inline constexpr int kMaxYamlDepth = 64;
inline constexpr size_t kMaxYamlNodes = 100000;

struct YamlResult {
  bool ok = false;
  bool empty = false;  // a document with no node at all (an empty file)
  YamlNode root;
  std::string error;  // in German, with the line: "Zeile 3: ..."
};

// The first document of `text`.
YamlResult ParseYaml(std::string_view text);

// A plain scalar as a whole number ("-3", "+7", "10"); false for anything else.
bool YamlInteger(const YamlNode& node, long& number);

}  // namespace velmo::cli

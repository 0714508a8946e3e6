/*
 * Parses YAML text with libyaml and copies its first document into a tree of YamlNode values.
 * LoadedYaml owns the parser and the document and frees each only if its setup succeeded.
 * ParseYaml loads the text, reports an empty document separately, then has YamlTreeBuilder walk
 * the nodes recursively from the root. The builder keeps one node count across the whole walk, so
 * aliases that are expanded again and again run into kMaxYamlNodes. YamlInteger reads a plain
 * scalar of the finished tree as a whole number.
 */
#include "cli/yaml_document.h"

#include <yaml.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace velmo::cli {
namespace {

// The libyaml document with its parser, released whatever happens.
class LoadedYaml {
 public:
  LoadedYaml() = default;
  LoadedYaml(const LoadedYaml&) = delete;
  LoadedYaml& operator=(const LoadedYaml&) = delete;
  // The flags make sure only what was actually set up is freed, for example only the parser when
  // loading failed.
  ~LoadedYaml() {
    if (loaded_) yaml_document_delete(&document_);
    if (parser_ready_) yaml_parser_delete(&parser_);
  }

  bool Load(std::string_view text, std::string& error) {
    // The error text is in German and names the line, as YamlResult's error expects.
    if (!yaml_parser_initialize(&parser_)) {
      error = "kein Speicher für den YAML-Leser";
      return false;
    }
    parser_ready_ = true;
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    // Only the first document is loaded; any text after it is not read.
    if (!yaml_parser_load(&parser_, &document_)) {
      // libyaml says what it found in English; the line and the German
      // frame tell the rest.
      error = "Zeile " + std::to_string(parser_.problem_mark.line + 1) + ": kein gültiges YAML";
      if (parser_.problem) {
        error += std::string(" (") + parser_.problem;
        if (parser_.context) error += std::string(", ") + parser_.context;
        error += ")";
      }
      return false;
    }
    loaded_ = true;
    return true;
  }
  yaml_document_t& document() { return document_; }

 private:
  yaml_parser_t parser_{};
  yaml_document_t document_{};
  bool parser_ready_ = false;
  bool loaded_ = false;
};

// Turns the libyaml nodes into the tree, counting nodes so that aliases
// that point at one another many times cannot blow the tree up.
class YamlTreeBuilder {
 public:
  explicit YamlTreeBuilder(yaml_document_t& document) : document_(document) {}

  // index is a libyaml node index counted from 1, and depth is 0 at the root. On failure, error is
  // set and the partly built tree is left as it is.
  bool Build(int index, int depth, YamlNode& into, std::string& error) {
    yaml_node_t* node = yaml_document_get_node(&document_, index);
    if (node == nullptr) {
      error = "ein Verweis ins Leere";
      return false;
    }
    // The line is set before the limit check so that the error message can name it.
    into.line = node->start_mark.line + 1;
    // nodes_ is never reset. Every visit counts, so an alias used twice is built twice and counted
    // twice.
    if (depth > kMaxYamlDepth || ++nodes_ > kMaxYamlNodes) {
      error = "Zeile " + std::to_string(into.line) + ": zu tief verschachtelt oder zu viele Teile";
      return false;
    }
    switch (node->type) {
      case YAML_SCALAR_NODE:
        into.kind = YamlNode::Kind::kScalar;
        into.value.assign(reinterpret_cast<const char*>(node->data.scalar.value),
                          node->data.scalar.length);
        into.plain = node->data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
        return true;
      case YAML_SEQUENCE_NODE:
        into.kind = YamlNode::Kind::kSequence;
        for (yaml_node_item_t* item = node->data.sequence.items.start;
             item < node->data.sequence.items.top; ++item) {
          // The child is appended first and then built in place inside the vector.
          into.items.emplace_back();
          if (!Build(*item, depth + 1, into.items.back(), error)) return false;
        }
        return true;
      case YAML_MAPPING_NODE:
        into.kind = YamlNode::Kind::kMapping;
        for (yaml_node_pair_t* pair = node->data.mapping.pairs.start;
             pair < node->data.mapping.pairs.top; ++pair) {
          into.entries.emplace_back();
          if (!Build(pair->key, depth + 1, into.entries.back().key, error) ||
              !Build(pair->value, depth + 1, into.entries.back().value, error)) {
            return false;
          }
        }
        return true;
      // Covers YAML_NO_NODE, the only node type not handled above.
      default:
        error = "Zeile " + std::to_string(into.line) + ": ein leerer Knoten";
        return false;
    }
  }

 private:
  yaml_document_t& document_;
  size_t nodes_ = 0;
};

}  // namespace

// Only plain scalars qualify, so a quoted "null" stays the text null.
bool YamlNode::IsNull() const {
  return kind == Kind::kScalar && plain &&
         (value.empty() || value == "~" || value == "null" || value == "Null" || value == "NULL");
}

YamlResult ParseYaml(std::string_view text) {
  YamlResult result;
  LoadedYaml loaded;
  if (!loaded.Load(text, result.error)) return result;
  // An empty input loads as a document without a root node. It counts as success, with empty set
  // and a default root.
  if (yaml_document_get_root_node(&loaded.document()) == nullptr) {
    result.ok = true;
    result.empty = true;
    return result;
  }
  YamlTreeBuilder builder(loaded.document());
  // The root node is node 1 in libyaml's counting.
  result.ok = builder.Build(1, 0, result.root, result.error);
  return result;
}

bool YamlInteger(const YamlNode& node, long& number) {
  // The accepted form is an optional sign followed by digits only, at most twelve characters in
  // all. For "-42", at is 1, the digits 4 and 2 pass the check, and strtol gives -42. A lone "+"
  // is refused because at equals the size. "007" is accepted as 7.
  if (node.kind != YamlNode::Kind::kScalar || !node.plain || node.value.empty()) return false;
  size_t at = node.value[0] == '+' || node.value[0] == '-' ? 1 : 0;
  if (at == node.value.size() || node.value.size() > 12) return false;
  for (size_t i = at; i < node.value.size(); ++i) {
    if (node.value[i] < '0' || node.value[i] > '9') return false;
  }
  number = std::strtol(node.value.c_str(), nullptr, 10);
  return true;
}

}  // namespace velmo::cli

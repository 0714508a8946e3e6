// The help compiler: turns a help source into a help file (help_file.h).
//
// The source is UTF-8 text:
//   # a comment                         (a line that begins with "#")
//   .topic NAME CONTEXT[,CONTEXT...]    starts a topic; NAME is [A-Za-z0-9_]+,
//                                       a context is decimal (24) or hex
//                                       (0xFF03), at most 0xFFFF
//   body lines                          shown as written, at most 76 columns;
//                                       the first one is the topic's heading
//   {shown text:NAME}                   a cross-reference to topic NAME
//   {{ and }}                           literal braces
// Blank lines inside a topic are kept; those before its first line and
// after its last are dropped. A TAB advances to the next multiple of 8.
// Every character must exist in code page 850.
//
// Every mistake is reported as "FILE:LINE: message" and no file results:
// unknown cross-reference targets, contexts given twice, names given twice,
// malformed directives and references, text outside a topic, overlong lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/help/help_file.h"

namespace tk {

inline constexpr int kHelpLineColumns = 76;

struct HelpCompilation {
  std::vector<std::string> errors;
  std::vector<std::string> topic_names;  // by topic number
  std::vector<HelpTopic> topics;
  std::vector<HelpContext> contexts;
  bool ok() const { return errors.empty(); }
  // The help file; empty when there were errors.
  std::string image;
};

// `file_name` only labels the error messages.
HelpCompilation CompileHelpSource(std::string_view source, std::string_view file_name);

}  // namespace tk

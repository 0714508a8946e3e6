// The toolkit's help file: topics of CP850 text lines with cross-references,
// found by context number. Built by the help compiler (help_source.h) from a
// UTF-8 source and read by the help window.
//
// File layout. All integers little-endian, offsets counted from the start of
// the file.
//
//   Header, 24 bytes
//     0   4  magic "VHLP"
//     4   2  format version, 1
//     6   2  header size, 24
//     8   4  topic count T (1 .. 65535)
//    12   4  context count C
//    16   4  size of the whole file in bytes
//    20   4  CRC-32 (the common polynomial 0xEDB88320) of the whole file,
//            these four bytes taken as zero
//   Context index, C entries of 8 bytes, in ascending context order, each
//   context once
//     0   4  context number
//     4   4  topic number (0 .. T-1)
//   Topic table, T entries of 8 bytes
//     0   4  offset of the topic record
//     4   4  size of the topic record
//   Topic records, each exactly as large as its table entry says
//     0   2  line count L
//     2   2  cross-reference count R
//     then L lines: 2 bytes length n, n bytes of CP850 text
//     then R cross-references of 8 bytes, in reading order:
//       0 2  line (0 .. L-1)
//       2 2  first column of the shown text (a byte offset in that line)
//       4 2  length of the shown text (1 or more; within the line)
//       6 2  target topic number (0 .. T-1)
//
// The first line of a topic is its heading. The reader checks every count,
// offset and length against the file before it uses it, so a damaged file
// is refused with a reason and never read out of bounds.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

struct HelpCrossReference {
  uint16_t line = 0;
  uint16_t column = 0;
  uint16_t length = 0;
  uint16_t target = 0;  // topic number
  friend bool operator==(const HelpCrossReference&, const HelpCrossReference&) = default;
};

struct HelpTopic {
  std::vector<std::string> lines;  // CP850
  std::vector<HelpCrossReference> references;
  friend bool operator==(const HelpTopic&, const HelpTopic&) = default;
};

struct HelpContext {
  uint32_t context = 0;
  uint32_t topic = 0;
};

inline constexpr char kHelpFileMagic[4] = {'V', 'H', 'L', 'P'};
inline constexpr uint16_t kHelpFileVersion = 1;
inline constexpr size_t kHelpFileHeaderSize = 24;
inline constexpr size_t kHelpFileMaxTopics = 65535;

// Writes topics and contexts as a help file. The contexts are sorted; the
// caller makes sure that each context occurs once and every topic number
// and cross-reference is in range.
std::string EncodeHelpFile(const std::vector<HelpTopic>& topics,
                           std::vector<HelpContext> contexts);

class HelpFile {
 public:
  HelpFile() = default;

  // Each reads the whole file. On any failure ok() is false, error() names
  // the reason and the object holds no topic.
  static HelpFile FromBytes(std::string_view bytes);
  static HelpFile FromStream(std::istream& stream);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  size_t topicCount() const { return topics_.size(); }
  // The topic number of a context, or -1 when the file has none for it.
  int topicOfContext(uint32_t context) const;
  // The topic with this number, or null.
  const HelpTopic* topic(size_t number) const;
  const std::vector<HelpContext>& contexts() const { return contexts_; }

 private:
  static HelpFile Failed(std::string reason);

  std::string error_ = "no help file read";
  std::vector<HelpTopic> topics_;
  std::vector<HelpContext> contexts_;
};

// The checksum of a whole help file as the header's CRC field holds it.
uint32_t HelpFileChecksum(std::string_view file);

}  // namespace tk

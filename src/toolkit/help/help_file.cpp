/*
 * Writes and reads a little-endian binary help file: a fixed header with counts, the total size
 * and a checksum, then a context index sorted by context number, a table of offset and size per
 * topic, and the topic records with their lines and cross-references. EncodeHelpFile writes the
 * index first, fills the topic table as records are appended, and patches the size and checksum
 * last. FromBytes checks the header, size and checksum before trusting any count. It then reads
 * each part through bounded ByteReader windows and answers any inconsistency with a HelpFile
 * holding only an error text.
 */
#include "toolkit/help/help_file.h"

#include <algorithm>
#include <array>
#include <istream>
#include <iterator>

namespace tk {
namespace {

// Writes the low 16 bits, low byte first; higher bits are dropped.
void PutU16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void SetU32(std::string& out, size_t at, uint32_t value) {
  // Overwrites four bytes already written, used to patch fields once their values are known.
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads integers from a window of the file; any read past the window's end
// sets failed() and yields 0, so callers check once after a group of reads.
class ByteReader {
 public:
  ByteReader(std::string_view bytes, size_t from, size_t to)
      : bytes_(bytes), pos_(from), end_(std::min(to, bytes.size())) {
    // A window that starts past its end fails at once, so every read from it yields 0.
    if (from > end_) failed_ = true;
  }

  uint32_t u16() {
    if (!take(2)) return 0;
    return static_cast<uint32_t>(byte(pos_ - 2)) | (static_cast<uint32_t>(byte(pos_ - 1)) << 8);
  }
  uint32_t u32() {
    uint32_t low = u16();
    uint32_t high = u16();
    return low | (high << 16);
  }
  std::string_view text(size_t count) {
    if (!take(count)) return {};
    // The view points into the input, so it stays valid only while the input does.
    return bytes_.substr(pos_ - count, count);
  }
  bool failed() const { return failed_; }
  bool atEnd() const { return pos_ == end_; }

 private:
  unsigned char byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  bool take(size_t count) {
    // end_ - pos_ is the room left; comparing it with count cannot overflow, even for huge counts.
    if (failed_ || end_ - pos_ < count) {
      failed_ = true;
      return false;
    }
    pos_ += count;
    return true;
  }

  std::string_view bytes_;
  size_t pos_;
  size_t end_;
  bool failed_ = false;
};

const std::array<uint32_t, 256>& CrcTable() {
  // Builds once the 256-entry table for the byte-at-a-time, reflected CRC used by
  // HelpFileChecksum.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

}  // namespace

uint32_t HelpFileChecksum(std::string_view file) {
  constexpr size_t kCrcField = 20;
  const auto& table = CrcTable();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < file.size(); ++i) {
    // The four checksum bytes count as zero. A sum taken while the field still held 0 therefore
    // equals a sum over the finished file.
    unsigned char byte = (i >= kCrcField && i < kCrcField + 4) ? 0 : static_cast<unsigned char>(file[i]);
    crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string EncodeHelpFile(const std::vector<HelpTopic>& topics,
                           std::vector<HelpContext> contexts) {
  // Sorted because FromBytes requires strictly rising context numbers and topicOfContext searches
  // them by bisection.
  std::sort(contexts.begin(), contexts.end(),
            [](const HelpContext& a, const HelpContext& b) { return a.context < b.context; });
  std::string out(kHelpFileMagic, sizeof kHelpFileMagic);
  PutU16(out, kHelpFileVersion);
  PutU16(out, kHelpFileHeaderSize);
  PutU32(out, static_cast<uint32_t>(topics.size()));
  PutU32(out, static_cast<uint32_t>(contexts.size()));
  PutU32(out, 0);  // file size, set at the end
  PutU32(out, 0);  // CRC, set at the end
  for (const HelpContext& context : contexts) {
    PutU32(out, context.context);
    PutU32(out, context.topic);
  }
  size_t table = out.size();
  // Reserves 8 bytes per topic for its offset and size, filled in as each record is appended.
  out.append(topics.size() * 8, '\0');
  for (size_t i = 0; i < topics.size(); ++i) {
    const HelpTopic& topic = topics[i];
    size_t start = out.size();
    // Counts and lengths are 16-bit fields.
    PutU16(out, static_cast<uint32_t>(topic.lines.size()));
    PutU16(out, static_cast<uint32_t>(topic.references.size()));
    for (const std::string& line : topic.lines) {
      PutU16(out, static_cast<uint32_t>(line.size()));
      out += line;
    }
    for (const HelpCrossReference& reference : topic.references) {
      PutU16(out, reference.line);
      PutU16(out, reference.column);
      PutU16(out, reference.length);
      PutU16(out, reference.target);
    }
    SetU32(out, table + 8 * i, static_cast<uint32_t>(start));
    SetU32(out, table + 8 * i + 4, static_cast<uint32_t>(out.size() - start));
  }
  // The size goes in before the checksum is taken, so the checksum covers it; the header puts the
  // size at offset 16 and the checksum at 20.
  SetU32(out, 16, static_cast<uint32_t>(out.size()));
  SetU32(out, 20, HelpFileChecksum(out));
  return out;
}

HelpFile HelpFile::Failed(std::string reason) {
  HelpFile file;
  file.error_ = std::move(reason);
  return file;
}

HelpFile HelpFile::FromBytes(std::string_view bytes) {
  // The window ends at the header size, so a file shorter than the header fails the check below.
  ByteReader header(bytes, 0, kHelpFileHeaderSize);
  std::string_view magic = header.text(4);
  uint32_t version = header.u16();
  uint32_t header_size = header.u16();
  uint32_t topic_count = header.u32();
  uint32_t context_count = header.u32();
  uint32_t file_size = header.u32();
  uint32_t crc = header.u32();
  if (header.failed() || magic != std::string_view(kHelpFileMagic, 4)) {
    return Failed("not a help file");
  }
  if (version != kHelpFileVersion || header_size != kHelpFileHeaderSize) {
    return Failed("unknown help file version");
  }
  // The stored size must match exactly, so both truncated files and files with extra bytes are
  // refused.
  if (file_size != bytes.size()) return Failed("help file is truncated or too long");
  if (crc != HelpFileChecksum(bytes)) return Failed("help file is damaged");
  if (topic_count == 0 || topic_count > kHelpFileMaxTopics) return Failed("bad topic count");
  // Counts are checked against the size before anything is allocated.
  uint64_t index_end = kHelpFileHeaderSize + uint64_t{context_count} * 8 + uint64_t{topic_count} * 8;
  if (index_end > bytes.size()) return Failed("help file index is truncated");

  HelpFile file;
  // The index window ends where the index ends, so no entry is read from the topic records.
  ByteReader index(bytes, kHelpFileHeaderSize, static_cast<size_t>(index_end));
  file.contexts_.reserve(context_count);
  for (uint32_t i = 0; i < context_count; ++i) {
    HelpContext entry;
    entry.context = index.u32();
    entry.topic = index.u32();
    if (entry.topic >= topic_count) return Failed("context points to a missing topic");
    // Context numbers must rise strictly; this is what the bisection in topicOfContext needs.
    if (!file.contexts_.empty() && entry.context <= file.contexts_.back().context) {
      return Failed("context index out of order");
    }
    file.contexts_.push_back(entry);
  }
  file.topics_.resize(topic_count);
  for (uint32_t i = 0; i < topic_count; ++i) {
    uint32_t offset = index.u32();
    uint32_t size = index.u32();
    // The offset must lie past the index. The size is compared with the room after the offset, not
    // added to it, so the sum cannot wrap.
    if (offset < index_end || offset > bytes.size() || size > bytes.size() - offset) {
      return Failed("topic lies outside the file");
    }
    // Each record gets its own window, so a read beyond the record's size fails instead of running
    // into the next record.
    ByteReader record(bytes, offset, offset + size);
    HelpTopic& topic = file.topics_[i];
    uint32_t line_count = record.u16();
    uint32_t reference_count = record.u16();
    if (record.failed() || line_count == 0) return Failed("topic without text");
    // The loops stop at the first failed read; the size check after them turns that into an error.
    for (uint32_t l = 0; l < line_count && !record.failed(); ++l) {
      uint32_t length = record.u16();
      topic.lines.emplace_back(record.text(length));
    }
    for (uint32_t r = 0; r < reference_count && !record.failed(); ++r) {
      HelpCrossReference reference;
      reference.line = static_cast<uint16_t>(record.u16());
      reference.column = static_cast<uint16_t>(record.u16());
      reference.length = static_cast<uint16_t>(record.u16());
      reference.target = static_cast<uint16_t>(record.u16());
      if (record.failed()) break;
      if (reference.line >= line_count || reference.length == 0 ||
          size_t{reference.column} + reference.length > topic.lines[reference.line].size() ||
          reference.target >= topic_count) {
        return Failed("bad cross-reference");
      }
      topic.references.push_back(reference);
    }
    // Every record must be used up exactly, so both trailing bytes and a short read are refused.
    if (record.failed() || !record.atEnd()) return Failed("topic record has a wrong size");
  }
  // A cleared error marks the file as loaded.
  file.error_.clear();
  return file;
}

HelpFile HelpFile::FromStream(std::istream& stream) {
  if (!stream) return Failed("cannot read help file");
  // Reads the whole stream into memory before any parsing.
  std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  // Only a bad stream counts as a read error; reaching end of file is expected here.
  if (stream.bad()) return Failed("cannot read help file");
  return FromBytes(bytes);
}

int HelpFile::topicOfContext(uint32_t context) const {
  auto it = std::lower_bound(contexts_.begin(), contexts_.end(), context,
                             [](const HelpContext& entry, uint32_t c) { return entry.context < c; });
  // Unknown context numbers give -1.
  if (it == contexts_.end() || it->context != context) return -1;
  return static_cast<int>(it->topic);
}

const HelpTopic* HelpFile::topic(size_t number) const {
  // Out-of-range topic numbers give nullptr.
  return number < topics_.size() ? &topics_[number] : nullptr;
}

}  // namespace tk

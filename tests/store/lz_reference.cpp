/*
 * Packs entry text into a container and unpacks it again in the plainest way, so the tests can
 * compare the fast coder against it byte for byte. A container starts with a header byte. A stored
 * text follows the header raw. A packed text follows it as groups of up to 16 items, each group
 * led by a big-endian control word whose bits, high bit first, mark a literal byte (0) or a copy
 * (1). A copy is two bytes holding a 12-bit offset and a 4-bit length, or four bytes for a run
 * when the offset is zero.
 */
#include "store/lz_reference.h"

#include <cstring>

namespace velmo::store::reference {
namespace {

constexpr uint8_t kPackedHeader = 0x40;
constexpr uint8_t kStoredHeader = 0x80;
constexpr int kHashSize = 4096;
constexpr uint32_t kMaxOffset = 4095;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 18;
constexpr uint32_t kMinRun = 16;
constexpr uint32_t kMaxRun = 4095;

// Folds three bytes into one value; the final mask keeps the slot in 0..4095, the size of the
// table.
uint32_t HashAt(const uint8_t* text, uint32_t position, uint32_t length) {
  // The last two positions may hash bytes past the end; no reference can
  // start there, so any value will do.
  uint32_t b0 = text[position];
  uint32_t b1 = position + 1 < length ? text[position + 1] : 0;
  uint32_t b2 = position + 2 < length ? text[position + 2] : 0;
  uint32_t v = (((b0 << 4) ^ b1) << 4) ^ b2;
  return ((v * 40543u) >> 4) & 0xFFFu;
}

// The stored form is always n + 1 bytes, so a packed form is kept only if it ends by byte n.
uint16_t StoreUnpacked(const uint8_t* text, uint16_t length, uint8_t* container) {
  container[0] = kStoredHeader;
  std::memcpy(container + 1, text, length);
  return static_cast<uint16_t>(length + 1);
}

}  // namespace

uint16_t ReferenceCompress(const uint8_t* text, uint16_t length, uint8_t* container) {
  const uint32_t n = length;
  int32_t table[kHashSize];
  for (int32_t& slot : table) slot = -1;

  container[0] = kPackedHeader;
  uint32_t control_at = 1;
  // q is the next free output byte: byte 0 is the header and bytes 1 and 2 hold the first control
  // word.
  uint32_t q = 3;
  uint32_t bits = 0;
  int items = 0;
  uint32_t p = 0;

  while (p < n && q <= n) {
    // The next control word is reserved only when a 17th item arrives, so a text of exactly 16
    // items has one group.
    if (items == 16) {
      container[control_at] = static_cast<uint8_t>(bits >> 8);
      container[control_at + 1] = static_cast<uint8_t>(bits);
      control_at = q;
      q += 2;
      bits = 0;
      items = 0;
    }

    uint32_t run = 1;
    while (run < kMaxRun && p + run < n && text[p + run] == text[p]) ++run;

    if (run >= kMinRun) {
      // The packed form can only get longer from here on: stored wins.
      if (q + 4 > n) return StoreUnpacked(text, length, container);
      // The count is at most 4095 - 16 = 4079, so the second byte stays at most 0x0F and the
      // decoder reads offset 0; 20 'a' give count 4 and bytes 00 00 04 61.
      uint32_t count = run - kMinRun;
      container[q] = 0;
      container[q + 1] = static_cast<uint8_t>(count >> 8);
      container[q + 2] = static_cast<uint8_t>(count);
      container[q + 3] = text[p];
      q += 4;
      p += run;
      bits = (bits << 1) | 1;
    } else {
      uint32_t hash = HashAt(text, p, n);
      int32_t candidate = table[hash];
      // Only the start of a literal or a copy enters the table, and a slot keeps just the latest
      // position; runs leave the table untouched.
      table[hash] = static_cast<int32_t>(p);
      uint32_t match = 0;
      // A candidate more than 4095 bytes back is ignored; the compare may run into bytes the copy
      // itself produces.
      if (candidate >= 0 && p - static_cast<uint32_t>(candidate) <= kMaxOffset) {
        uint32_t c = static_cast<uint32_t>(candidate);
        while (match < kMaxMatch && p + match < n && text[p + match] == text[c + match]) ++match;
      }
      if (match >= kMinMatch) {
        if (q + 2 > n) return StoreUnpacked(text, length, container);
        // In "abcabcabc", p = 3 matches 6 bytes 3 back, giving the word (3 << 4) + 3 = 0x33.
        uint32_t word = ((p - static_cast<uint32_t>(candidate)) << 4) + (match - kMinMatch);
        container[q] = static_cast<uint8_t>(word >> 8);
        container[q + 1] = static_cast<uint8_t>(word);
        q += 2;
        p += match;
        bits = (bits << 1) | 1;
      } else {
        if (q + 1 > n) return StoreUnpacked(text, length, container);
        container[q] = text[p];
        q += 1;
        p += 1;
        bits <<= 1;
      }
    }
    ++items;
  }

  // Reserving a control word at a group change can push q past n without any item being written.
  if (q > n) return StoreUnpacked(text, length, container);
  // Left-aligns the last group's bits so that its first item sits at bit 15, where the decoder
  // looks.
  bits <<= (16 - items);
  container[control_at] = static_cast<uint8_t>(bits >> 8);
  container[control_at + 1] = static_cast<uint8_t>(bits);
  return static_cast<uint16_t>(q);
}

uint16_t ReferenceDecompress(const uint8_t* container, uint16_t length, uint8_t* text, size_t capacity) {
  const uint32_t m = length;
  if (m == 0) return 0;
  // Any header other than the stored one is read as packed.
  if (container[0] == kStoredHeader) {
    size_t count = m - 1;
    if (count > capacity) count = capacity;
    std::memcpy(text, container + 1, count);
    return static_cast<uint16_t>(count);
  }
  // A header with no complete control word yields no text.
  if (m < 3) return 0;

  uint32_t control = (uint32_t{container[1]} << 8) | container[2];
  int bits_left = 16;
  uint32_t in = 3;
  size_t out = 0;
  while (in < m) {
    if (bits_left == 0) {
      if (in + 1 >= m) break;
      control = (uint32_t{container[in]} << 8) | container[in + 1];
      in += 2;
      bits_left = 16;
      continue;
    }
    if ((control & 0x8000u) == 0) {
      if (out >= capacity) break;
      text[out++] = container[in++];
    } else {
      if (in + 1 >= m) break;
      uint32_t b0 = container[in];
      uint32_t b1 = container[in + 1];
      uint32_t offset = b0 * 16 + (b1 >> 4);
      if (offset == 0) {
        // In damaged input the second byte can be anything, so a run can claim up to 65551 bytes;
        // it is cut at the capacity.
        if (in + 3 >= m) break;
        size_t count = b1 * 256 + container[in + 2] + kMinRun;
        uint8_t value = container[in + 3];
        bool cut = out + count > capacity;
        if (cut) count = capacity - out;
        std::memset(text + out, value, count);
        out += count;
        if (cut) break;
        in += 4;
      } else {
        // A copy that would reach before the first output byte ends decoding.
        if (offset > out) break;
        size_t count = (b1 & 0x0Fu) + kMinMatch;
        bool cut = out + count > capacity;
        if (cut) count = capacity - out;
        // Copies byte by byte, so an offset smaller than the length repeats the last offset bytes.
        for (size_t i = 0; i < count; ++i, ++out) text[out] = text[out - offset];
        if (cut) break;
        in += 2;
      }
    }
    control <<= 1;
    --bits_left;
  }
  return static_cast<uint16_t>(out);
}

}  // namespace velmo::store::reference

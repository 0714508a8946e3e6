#include "store/lz_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "store/store_format.h"

// Both coders split their work in two: a fast loop that runs while every
// item it may touch lies well inside the text, the container and the output,
// so it reads and writes whole words and checks its bounds seldom, and a
// careful loop that finishes the last few bytes one step at a time. The
// careful loops are the plain algorithm; the fast loops must make exactly the
// same decisions (the tests hold both to a plain reference coder). The
// packer's fast part has two loops itself: whole groups of 16 items far from
// the ends, and single items for runs and the stretch before the last bytes.

namespace velmo::store {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the word-wide compares take the first text byte from the low end of a word");

constexpr uint8_t kPackedHeader = 0x40;
constexpr uint8_t kStoredHeader = 0x80;
constexpr uint32_t kHashSize = 4096;
constexpr uint32_t kMaxOffset = 4095;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 18;
constexpr uint32_t kMinRun = 16;
constexpr uint32_t kMaxRun = 4095;
constexpr uint32_t kGroupItems = 16;
constexpr uint32_t kMaxText = kMaxEntryText;

// A hash slot holds its position plus this bias in its low 16 bits, so that
// a table cleared to zero holds "position -4096" everywhere: further back
// than any reference may reach, which makes "empty" and "too far" one
// comparison.
constexpr uint32_t kPositionBias = 4096;

// The control bits of a group are collected behind a leading 1 bit; when that
// bit has moved up to bit 16, the group holds its 16 items.
constexpr uint32_t kEmptyGroup = 1;
constexpr uint32_t kFullGroup = 1u << kGroupItems;

// The fast packing loop reads up to 24 bytes from a position (three words for
// a reference of up to 18 bytes) and writes up to 4 bytes per item.
constexpr uint32_t kPackTextSlack = 24;
constexpr uint32_t kPackItemBytes = 4;

// The fast unpacking loop copies 16 literals at once and then reads one item
// of up to 4 bytes; it writes 16 literals and then up to 24 bytes of a
// reference (three words).
constexpr uint32_t kUnpackInputSlack = 20;
constexpr size_t kUnpackOutputSlack = 40;

// Unpacking keeps the copy-item bits of a group in reading order (bit i for
// item i) with a stop bit at bit 16, so the lowest set bit names the next copy
// item and clearing it costs one short operation; the literals before it are
// the items in between.
constexpr uint32_t kGroupStop = 1u << kGroupItems;

inline uint64_t Load64(const uint8_t* at) {
  uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline void Store64(uint8_t* at, uint64_t value) { std::memcpy(at, &value, sizeof value); }

inline uint32_t HashOfBytes(uint32_t b0, uint32_t b1, uint32_t b2) {
  uint32_t v = (((b0 << 4) ^ b1) << 4) ^ b2;
  return ((v * 40543u) >> 4) & (kHashSize - 1);
}

// Number of equal leading bytes of two words that differ somewhere.
inline uint32_t EqualLeadingBytes(uint64_t difference) {
  return static_cast<uint32_t>(std::countr_zero(difference)) >> 3;
}

uint16_t StoreUnpacked(const uint8_t* text, uint16_t length, uint8_t* container) {
  container[0] = kStoredHeader;
  std::memcpy(container + 1, text, length);
  return static_cast<uint16_t>(length + 1);
}

// Length of the run of text[position] starting at `position`, at most
// kMaxRun and not past `end`; the first `known` bytes are already known equal.
uint32_t RunLength(const uint8_t* text, uint32_t position, uint32_t end, uint32_t known) {
  const uint32_t limit = end - position < kMaxRun ? end - position : kMaxRun;
  const uint8_t* start = text + position;
  uint32_t count = known;
  if (count + 8 <= limit) {
    const uint64_t pattern = 0x0101010101010101ull * start[0];
    do {
      uint64_t difference = Load64(start + count) ^ pattern;
      if (difference != 0) return count + EqualLeadingBytes(difference);
      count += 8;
    } while (count + 8 <= limit);
  }
  while (count < limit && start[count] == start[0]) ++count;
  return count;
}

struct PackState {
  uint32_t p = 0;           // text position
  uint32_t q = 3;           // container position
  uint32_t control_at = 1;  // where the current group's control word goes
  uint32_t bits = kEmptyGroup;
};

inline void WriteControlWord(uint8_t* container, uint32_t at, uint32_t bits) {
  container[at] = static_cast<uint8_t>(bits >> 8);
  container[at + 1] = static_cast<uint8_t>(bits);
}

inline void WriteRun(uint8_t* container, uint32_t q, uint32_t count, uint8_t value) {
  container[q] = 0;
  container[q + 1] = static_cast<uint8_t>((count - kMinRun) >> 8);
  container[q + 2] = static_cast<uint8_t>(count - kMinRun);
  container[q + 3] = value;
}

inline void WriteReference(uint8_t* container, uint32_t q, uint32_t distance, uint32_t length) {
  uint32_t word = (distance << 4) + (length - kMinMatch);
  container[q] = static_cast<uint8_t>(word >> 8);
  container[q + 1] = static_cast<uint8_t>(word);
}

// Hashes of the three bytes at each position below `count`, in one pass
// ahead of the packing loop that the compiler turns into 16-bit vector lanes:
// only bits 4 to 15 of the product count, so 16-bit arithmetic gives the same.
void HashPositions(const uint8_t* text, uint32_t count, uint16_t* hashes) {
  for (uint32_t i = 0; i < count; ++i) {
    const auto v = static_cast<uint16_t>((text[i] << 8) ^ (text[i + 1] << 4) ^ text[i + 2]);
    hashes[i] = static_cast<uint16_t>(static_cast<uint16_t>(v * 40543u) >> 4);
  }
}

// Length of the match between the text at `at` and at `candidate`, whose
// first words differ by `difference`: at most 18 bytes.
inline uint32_t MatchLength(const uint8_t* at, const uint8_t* candidate, uint64_t difference) {
  if (difference != 0) return EqualLeadingBytes(difference);
  if ((difference = Load64(at + 8) ^ Load64(candidate + 8)) != 0) return 8 + EqualLeadingBytes(difference);
  difference = Load64(at + 16) ^ Load64(candidate + 16);
  const uint32_t length = difference != 0 ? 16 + EqualLeadingBytes(difference) : kMaxMatch;
  return length > kMaxMatch ? kMaxMatch : length;
}

// Sixteen equal bytes at `at`: the first nine agree with their neighbours and
// the second eight with the first eight.
inline bool StartsRun(const uint8_t* at, uint64_t word) { return word == Load64(at + 1) && word == Load64(at + 8); }

// A reference or a literal at text position p (the caller has ruled out a
// run): the one step of the fast loops that is not bookkeeping.
struct PackCursor {
  uint32_t p;
  uint8_t* out;
  uint32_t bits;

  [[gnu::always_inline]] inline void ReferenceOrLiteral(uint32_t* __restrict table, const uint16_t* __restrict hashes,
                                                        const uint8_t* at, uint64_t word) {
    // The slot keeps the second and third byte of its position above the
    // position: with the same hash those decide whether all three bytes
    // agree (for fixed second and third bytes the hash differs for every
    // first byte), so the branch waits for no text load. Subtracting the
    // slot from this position's key gives the distance when the bytes agree
    // and at least 65536 - 16383 when they do not, so one comparison decides.
    uint32_t* const slot = table + hashes[p];
    const uint32_t key = ((static_cast<uint32_t>(word >> 8) & 0xFFFFu) << 16) | (p + kPositionBias);
    const uint32_t distance = key - *slot;
    *slot = key;
    if (distance <= kMaxOffset) {
      const uint8_t* const candidate = at - distance;
      const uint32_t length = MatchLength(at, candidate, word ^ Load64(candidate));
      WriteReference(out, 0, distance, length);
      out += 2;
      p += length;
      bits = (bits << 1) | 1;
      return;
    }
    *out++ = static_cast<uint8_t>(word);
    ++p;
    bits <<= 1;
  }
};

// The bulk of the text: every word read lies inside the text, and no item
// starts unless it fits in the container.
void PackFast(const uint8_t* __restrict text, uint32_t n, uint32_t* __restrict table,
              uint8_t* __restrict container, PackState& s) {
  // Longer texts than the format allows get only the careful loop: the
  // hashes computed ahead have room for kMaxText positions.
  if (n < kPackTextSlack || n > kMaxText) return;
  const uint32_t last_p = n - kPackTextSlack;
  uint16_t hashes[kMaxText];
  HashPositions(text, last_p + 1, hashes);

  PackCursor c{s.p, container + s.q, s.bits};
  uint8_t* control = container + s.control_at;
  // Room for one item and the next group's control word.
  uint8_t* const last_out = container + n - (kPackItemBytes + 2);

  // Whole groups while all their items lie well inside the text and the
  // container: sixteen copies of the item code, with neither bounds nor group
  // bookkeeping per item (and a branch of its own for each item's decision).
  // A group may start below these bounds, none when the text is too short:
  // its items other than runs move at most 18 text bytes on and write at
  // most 2 bytes each.
  constexpr uint32_t kGroupReach = (kGroupItems - 1) * kMaxMatch;
  const uint32_t group_p_end = last_p >= kGroupReach ? last_p - kGroupReach + 1 : 0;
  constexpr uint32_t kGroupOutput = 2 + kGroupItems * 2;
  uint8_t* const group_out_end = n >= kGroupOutput + kPackItemBytes + 2 ? last_out - kGroupOutput + 1 : container;

groups:
  while (c.p < group_p_end && c.out < group_out_end && (c.bits >= kFullGroup || c.bits == kEmptyGroup)) {
    if (c.bits >= kFullGroup) {
      WriteControlWord(control, 0, c.bits);
      control = c.out;
      c.out += 2;
      c.bits = kEmptyGroup;
    }
    // A run leaves the group to the item loop below, before it is packed.
    auto item = [&]() __attribute__((always_inline)) {
      const uint8_t* at = text + c.p;
      const uint64_t word = Load64(at);
      if (StartsRun(at, word)) [[unlikely]] return false;
      c.ReferenceOrLiteral(table, hashes, at, word);
      return true;
    };
    const bool whole = [&]<uint32_t... kItem>(std::integer_sequence<uint32_t, kItem...>) {
      return (((void)kItem, item()) && ...);
    }(std::make_integer_sequence<uint32_t, kGroupItems>{});
    if (!whole) break;
  }

  // Item by item, for runs and the last stretch: an item other than a run
  // moves at most 18 text bytes on and writes at most 4 bytes (with a new
  // control word), so the bounds are checked once for a stretch of items
  // that cannot reach them.
  constexpr uint32_t kMostOutput = 4;
  while (c.p <= last_p && c.out <= last_out) {
    uint32_t rounds = 1 + std::min((last_p - c.p) / kMaxMatch,
                                   static_cast<uint32_t>(last_out - c.out) / kMostOutput);
    // Far from the end, only up to the end of the group, then whole groups
    // again.
    const bool back_to_groups = c.p < group_p_end && c.out < group_out_end;
    if (back_to_groups) {
      const uint32_t left = c.bits >= kFullGroup ? 0 : kGroupItems + 1 - static_cast<uint32_t>(std::bit_width(c.bits));
      if (left == 0) goto groups;
      rounds = std::min(rounds, left);
    }
    do {
      // The control word is written after every item, so a full group's word
      // is in place when the next group starts.
      const bool full = c.bits >= kFullGroup;
      WriteControlWord(control, 0, c.bits);
      control = full ? c.out : control;
      c.out += full ? 2 : 0;
      c.bits = full ? kEmptyGroup : c.bits;

      const uint8_t* at = text + c.p;
      const uint64_t word = Load64(at);
      if (StartsRun(at, word)) [[unlikely]] {
        uint32_t count = RunLength(text, c.p, n, kMinRun);
        WriteRun(c.out, 0, count, *at);
        c.out += 4;
        c.p += count;
        c.bits = (c.bits << 1) | 1;
        break;  // a run may have moved far: bounds again
      }
      c.ReferenceOrLiteral(table, hashes, at, word);
    } while (--rounds != 0);
  }
  s.p = c.p;
  s.q = static_cast<uint32_t>(c.out - container);
  s.bits = c.bits;
  s.control_at = static_cast<uint32_t>(control - container);
}

// The last bytes, one step at a time with every limit checked. Returns false
// as soon as the packed form would exceed the text.
bool PackCareful(const uint8_t* text, uint32_t n, uint32_t* table, uint8_t* container, PackState& s) {
  uint32_t p = s.p;
  uint32_t q = s.q;
  uint32_t bits = s.bits;
  uint32_t control_at = s.control_at;

  while (p < n && q <= n) {
    if (bits >= kFullGroup) {
      WriteControlWord(container, control_at, bits);
      control_at = q;
      q += 2;
      bits = kEmptyGroup;
    }

    uint32_t run = RunLength(text, p, n, 1);
    if (run >= kMinRun) {
      if (q + 4 > n) return false;
      WriteRun(container, q, run, text[p]);
      q += 4;
      p += run;
      bits = (bits << 1) | 1;
      continue;
    }

    // Past the end of the text the hashed bytes may be anything: no
    // reference can start at the last two positions.
    uint32_t b1 = p + 1 < n ? text[p + 1] : 0;
    uint32_t b2 = p + 2 < n ? text[p + 2] : 0;
    uint32_t hash = HashOfBytes(text[p], b1, b2);
    uint32_t distance = p + kPositionBias - (table[hash] & 0xFFFFu);
    table[hash] = p + kPositionBias;  // the fast loop, which reads the byte pair, is over
    uint32_t length = 0;
    if (distance <= kMaxOffset) {
      const uint8_t* candidate = text + p - distance;
      while (length < kMaxMatch && p + length < n && text[p + length] == candidate[length]) ++length;
    }
    if (length >= kMinMatch) {
      if (q + 2 > n) return false;
      WriteReference(container, q, distance, length);
      q += 2;
      p += length;
      bits = (bits << 1) | 1;
    } else {
      if (q + 1 > n) return false;
      container[q++] = text[p++];
      bits <<= 1;
    }
  }
  s.p = p;
  s.q = q;
  s.bits = bits;
  s.control_at = control_at;
  return q <= n;
}

// For each byte of a control word: its bits in reverse order, and in the
// high byte the number of copy items among them.
constexpr auto kControlBytes = [] {
  std::array<uint16_t, 256> bytes{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = 0;
    for (int bit = 0; bit < 8; ++bit) r |= ((b >> bit) & 1u) << (7 - bit);
    bytes[b] = static_cast<uint16_t>(r | (std::popcount(b) << 8));
  }
  return bytes;
}();

// Above the stop bit, the item word also says how many bytes the group's
// items take in the container, counting each copy item as a reference.
constexpr int kItemBytesShift = 20;

// The control word (high byte first, first item in bit 15) as copy-item bits
// in reading order, the stop bit and the group's item bytes.
inline uint32_t ReadControlWord(const uint8_t* at) {
  const uint32_t high = kControlBytes[at[0]];
  const uint32_t low = kControlBytes[at[1]];
  return (high & 0xFFu) | ((low & 0xFFu) << 8) | kGroupStop |
         ((kGroupItems + (high >> 8) + (low >> 8)) << kItemBytesShift);
}

// The container bytes of a group's items (see ReadControlWord).
inline uint32_t GroupItemBytes(uint32_t items) { return items >> kItemBytesShift; }

// Copies a reference of up to 18 bytes that starts `offset` bytes back; may
// write up to 24 bytes. Byte-by-byte semantics: with an offset below 8 the
// output repeats the last `offset` bytes.
inline void CopyReference(uint8_t* out, uint32_t offset, uint32_t length) {
  const uint8_t* from = out - offset;
  if (length <= 8 && offset >= 8) [[likely]] {
    Store64(out, Load64(from));
    return;
  }
  if (offset >= 16) {
    std::memcpy(out, from, 16);
    Store64(out + 16, Load64(from + 16));
    return;
  }
  if (offset >= 8) {
    Store64(out, Load64(from));
    Store64(out + 8, Load64(from + 8));
    Store64(out + 16, Load64(from + 16));
    return;
  }
  for (int i = 0; i < 8; ++i) out[i] = from[i];
  // Now out[-offset .. 8) repeats with period `offset`, so it repeats with
  // every multiple of it too; the smallest multiple of at least 8 lets whole
  // words be copied from behind.
  static constexpr uint8_t kWideStep[8] = {0, 8, 8, 9, 8, 10, 12, 14};
  const uint8_t* wide_from = out + 8 - kWideStep[offset];
  Store64(out + 8, Load64(wide_from));
  Store64(out + 16, Load64(wide_from + 8));
}

}  // namespace

uint16_t Compress(const uint8_t* text, uint16_t length, uint8_t* container) {
  const uint32_t n = length;
  uint32_t table[kHashSize];
  std::memset(table, 0, sizeof table);

  container[0] = kPackedHeader;
  PackState state;
  PackFast(text, n, table, container, state);
  if (!PackCareful(text, n, table, container, state)) return StoreUnpacked(text, length, container);

  const int items = std::bit_width(state.bits) - 1;
  WriteControlWord(container, state.control_at, state.bits << (kGroupItems - items));
  return static_cast<uint16_t>(state.q);
}

namespace {

// Decompress, which also says why it stopped: `state` stays kWhole when the
// container ended after a whole item (or a whole control word), becomes
// kTooLong when the text would go past the capacity and kDamaged for
// everything else that cuts the decoding short. An unknown header is
// damage too, though the rest is decoded as the packed form.
uint16_t Unpack(const uint8_t* container, uint16_t length, uint8_t* text, size_t capacity,
                Unpacking& state) {
  state = Unpacking::kWhole;
  const uint32_t m = length;
  if (m == 0) {
    state = Unpacking::kDamaged;
    return 0;
  }
  // The length is returned in 16 bits; no text can be longer.
  if (capacity > 0xFFFF) capacity = 0xFFFF;
  if (container[0] == kStoredHeader) {
    size_t count = m - 1;
    if (count > capacity) {
      count = capacity;
      state = Unpacking::kTooLong;
    }
    std::memcpy(text, container + 1, count);
    return static_cast<uint16_t>(count);
  }
  if (container[0] != kPackedHeader) state = Unpacking::kDamaged;
  if (m < 3) {
    state = Unpacking::kDamaged;
    return 0;
  }

  uint32_t copy_items = ReadControlWord(container + 1);
  uint32_t next_item = 0;
  uint32_t in = 3;
  size_t out = 0;

  if (m >= kUnpackInputSlack && capacity >= kUnpackOutputSlack) {
    // Pointers keep every live value of the loop in a register.
    const uint8_t* input = container + in;
    uint8_t* output = text;
    const uint8_t* const last_input = container + m - kUnpackInputSlack;
    uint8_t* const last_output = text + capacity - kUnpackOutputSlack;
    // One iteration reads at most 16 literals and a 2-byte item (runs, which
    // write more, end the stretch early), so the bounds are checked once for
    // a stretch of iterations that cannot reach them.
    constexpr size_t kMostInput = 16 + 2;
    constexpr size_t kMostOutput = 16 + kMaxMatch;
    // The next group's control word is read as soon as its place is known,
    // at the start of the group before it (a run moves it two bytes on), so
    // that the next group's first items do not wait for it. Clamped to the
    // container for damaged input; where the group does end inside the fast
    // loop the place is exact and lies inside the container. (An address
    // as a number, since the promised place may lie past the container.)
    const uintptr_t last_control = reinterpret_cast<uintptr_t>(container + m - 2);
    uintptr_t next_control = reinterpret_cast<uintptr_t>(input) + GroupItemBytes(copy_items);
    auto read_ahead = [&] {
      const uintptr_t place = std::min(next_control, last_control);
      return ReadControlWord(reinterpret_cast<const uint8_t*>(place));
    };
    uint32_t next_items = read_ahead();
    while (input <= last_input && output <= last_output) {
      size_t rounds = 1 + std::min(static_cast<size_t>(last_input - input) / kMostInput,
                                   static_cast<size_t>(last_output - output) / kMostOutput);
      do {
        // The stop bit keeps copy_items from ever being zero.
        if (copy_items == 0) __builtin_unreachable();
        // All literals up to the next copy item (or the end of the group) at
        // once; copying 16 is cheaper than copying the exact number.
        const uint32_t item = static_cast<uint32_t>(std::countr_zero(copy_items));
        const uint32_t literals = item - next_item;
        std::memcpy(output, input, 16);
        input += literals;
        output += literals;
        copy_items &= copy_items - 1;
        next_item = item + 1;
        if (item == kGroupItems) {
          copy_items = next_items;
          next_item = 0;
          next_control = reinterpret_cast<uintptr_t>(input) + 2 + GroupItemBytes(copy_items);
          next_items = read_ahead();
          input += 2;
          continue;
        }

        const uint32_t word = (uint32_t{input[0]} << 8) | input[1];
        const uint32_t offset = word >> 4;
        const uint32_t length = (word & 0x0Fu) + kMinMatch;
        // Addresses as numbers: before the start of the text the address of
        // the source is no pointer into it.
        const uintptr_t from = reinterpret_cast<uintptr_t>(output) - offset;
        // One path for the common reference, an offset of at least 8 and up
        // to 8 bytes, which a single word copies; everything else in one
        // unlikely branch: runs (offset 0), references before the start of
        // the text, short offsets and long references.
        if (offset < 8 || length > 8 || from < reinterpret_cast<uintptr_t>(text)) [[unlikely]] {
          if (offset == 0) {
            size_t count = (word << 8) + input[2] + kMinRun;
            const uint8_t value = input[3];
            const size_t room = static_cast<size_t>(text + capacity - output);
            if (count > room) {
              std::memset(output, value, room);
              state = Unpacking::kTooLong;
              return static_cast<uint16_t>(capacity);
            }
            std::memset(output, value, count);
            output += count;
            input += 4;
            next_control += 2;
            next_items = read_ahead();
            break;
          }
          const auto done = static_cast<size_t>(output - text);
          if (offset > done) {
            state = Unpacking::kDamaged;
            return static_cast<uint16_t>(done);
          }
          CopyReference(output, offset, length);
        } else {
          Store64(output, Load64(reinterpret_cast<const uint8_t*>(from)));
        }
        output += length;
        input += 2;
      } while (--rounds != 0);
    }
    in = static_cast<uint32_t>(input - container);
    out = static_cast<size_t>(output - text);
  }

  // The last bytes of the container or of the output area, step by step.
  // Every stop before the end of the container is a fault: an item or a
  // control word cut off, a reference before the text's start, or a text
  // longer than the capacity.
  const Unpacking header_state = state;
  state = Unpacking::kDamaged;
  while (in < m) {
    if (next_item == kGroupItems) {
      if (in + 1 >= m) break;
      copy_items = ReadControlWord(container + in);
      next_item = 0;
      in += 2;
      continue;
    }
    if (((copy_items >> next_item) & 1u) == 0) {
      if (out >= capacity) {
        state = Unpacking::kTooLong;
        break;
      }
      text[out++] = container[in++];
    } else {
      if (in + 1 >= m) break;
      const uint32_t b0 = container[in];
      const uint32_t b1 = container[in + 1];
      const uint32_t offset = b0 * 16 + (b1 >> 4);
      if (offset == 0) {
        if (in + 3 >= m) break;
        size_t count = b1 * 256 + container[in + 2] + kMinRun;
        const uint8_t value = container[in + 3];
        const bool cut = count > capacity - out;
        if (cut) count = capacity - out;
        std::memset(text + out, value, count);
        out += count;
        if (cut) {
          state = Unpacking::kTooLong;
          break;
        }
        in += 4;
      } else {
        if (offset > out) break;
        size_t count = (b1 & 0x0Fu) + kMinMatch;
        const bool cut = count > capacity - out;
        if (cut) count = capacity - out;
        for (size_t i = 0; i < count; ++i, ++out) text[out] = text[out - offset];
        if (cut) {
          state = Unpacking::kTooLong;
          break;
        }
        in += 2;
      }
    }
    ++next_item;
  }
  if (in >= m) state = header_state;
  return static_cast<uint16_t>(out);
}

}  // namespace

uint16_t Decompress(const uint8_t* container, uint16_t length, uint8_t* text, size_t capacity) {
  Unpacking ignored;
  return Unpack(container, length, text, capacity, ignored);
}

Unpacked DecompressChecked(const uint8_t* container, uint16_t length, uint8_t* text,
                           size_t capacity) {
  Unpacked unpacked;
  unpacked.length = Unpack(container, length, text, capacity, unpacked.state);
  return unpacked;
}

}  // namespace velmo::store

// The entry compressor: a byte-oriented LZ77 coder whose containers are part
// of the stored format of month text files.
//
// Container: byte 0 is the header, 0x40 for the packed form, 0x80 for the
// stored form (the text follows unchanged). The packed form is a sequence of
// groups: a 16-bit control word, high byte first, then up to 16 items; bit 15
// describes the first item, 0 = literal byte, 1 = copy item. A copy item is
// two bytes b0 b1 with offset = b0 * 16 + (b1 >> 4) and length = (b1 & 15) + 3
// (a back-reference, copied byte by byte so it may overlap its output), or,
// when that offset is 0, four bytes 00 c1 c2 v: the byte v repeated
// c1 * 256 + c2 + 16 times. The text length is not stored.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmo::store {

// Packs text[0..length) (1..8191 bytes) into `container`, which must have
// room for length + 1 bytes; never writes more. Returns the container length:
// at most `length` for the packed form, length + 1 for the stored form.
uint16_t Compress(const uint8_t* text, uint16_t length, uint8_t* container);

// Unpacks a container of `length` bytes into `text`, writing at most
// `capacity` bytes (a capacity above 65535 counts as 65535) and reading
// nothing past the container. Damaged input (references before the start of
// the output, items cut off by the end of the container, output beyond the
// capacity) is decoded as far as it goes. Returns the text length; the bytes
// between it and the capacity may have been overwritten, since the decoder
// copies whole words ahead of the text's end while it is far from the
// capacity.
uint16_t Decompress(const uint8_t* container, uint16_t length, uint8_t* text, size_t capacity);

enum class Unpacking : uint8_t {
  kWhole,    // every item of the container decoded, and it ended after one
  kDamaged,  // a wrong header, a reference before the text's start, an item cut off
  kTooLong,  // the text goes on past the capacity
};

struct Unpacked {
  uint16_t length = 0;  // of the text decoded, as far as it went
  Unpacking state = Unpacking::kWhole;
};

// Decompress, strict: also says whether the container is whole. What
// decoding proves is all that is judged, so any container of this format
// passes, however it chose its items (all literals, other references),
// not only those this packer writes. The text is the same as Decompress's.
Unpacked DecompressChecked(const uint8_t* container, uint16_t length, uint8_t* text,
                           size_t capacity);

}  // namespace velmo::store

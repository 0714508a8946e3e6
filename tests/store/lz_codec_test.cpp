#include "store/lz_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "store/lz_reference.h"
#include "store/store_format.h"

namespace velmo::store {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxText = kMaxEntryText;
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Describe(const Bytes& bytes) {
  std::string out;
  char hex[4];
  for (size_t i = 0; i < bytes.size() && i < 48; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
    out += hex;
  }
  if (bytes.size() > 48) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

// Packs with the fast coder into an area of exactly n + 1 bytes followed by a
// guard region, and fails the test if anything past n + 1 was written.
Bytes Pack(const Bytes& text) {
  Bytes area(text.size() + 1 + kGuardBytes, kGuard);
  uint16_t length = Compress(text.data(), static_cast<uint16_t>(text.size()), area.data());
  EXPECT_TRUE(std::all_of(area.begin() + static_cast<long>(text.size()) + 1, area.end(),
                          [](uint8_t b) { return b == kGuard; }))
      << "wrote past n + 1 for text " << Describe(text);
  area.resize(length);
  return area;
}

Bytes ReferencePack(const Bytes& text) {
  Bytes area(text.size() + 1);
  area.resize(reference::ReferenceCompress(text.data(), static_cast<uint16_t>(text.size()), area.data()));
  return area;
}

// Unpacks from a heap copy of exactly the container's size (so that reading
// past it trips the address sanitizer) into `capacity` bytes followed by a
// guard region, and fails the test if the guard was touched.
Bytes Unpack(const Bytes& container, size_t capacity = kMaxText + 1) {
  Bytes exact(container);
  Bytes area(capacity + kGuardBytes, kGuard);
  uint16_t length = Decompress(exact.data(), static_cast<uint16_t>(exact.size()), area.data(), capacity);
  EXPECT_LE(length, capacity);
  EXPECT_TRUE(std::all_of(area.begin() + static_cast<long>(capacity), area.end(),
                          [](uint8_t b) { return b == kGuard; }))
      << "wrote past the capacity " << capacity << " for container " << Describe(container);
  area.resize(length);
  return area;
}

Bytes ReferenceUnpack(const Bytes& container, size_t capacity = kMaxText + 1) {
  Bytes area(capacity + 1);
  area.resize(reference::ReferenceDecompress(container.data(), static_cast<uint16_t>(container.size()),
                                             area.data(), capacity));
  return area;
}

// One item of a packed container, with the text position it produces.
struct Item {
  enum Kind { kLiteral, kReference, kRun } kind;
  size_t position;
  size_t offset;  // references only
  size_t length;  // bytes produced
};

// Walks a packed container that Compress produced.
std::vector<Item> ItemsOf(const Bytes& container) {
  std::vector<Item> items;
  size_t in = 1;
  size_t position = 0;
  while (in < container.size()) {
    unsigned control = container[in] << 8 | container[in + 1];
    in += 2;
    for (int bit = 15; bit >= 0 && in < container.size(); --bit) {
      if ((control >> bit & 1) == 0) {
        items.push_back({Item::kLiteral, position, 0, 1});
        in += 1;
      } else {
        size_t offset = container[in] * 16u + (container[in + 1] >> 4);
        if (offset == 0) {
          items.push_back({Item::kRun, position, 0, container[in + 1] * 256u + container[in + 2] + 16u});
          in += 4;
        } else {
          items.push_back({Item::kReference, position, offset, (container[in + 1] & 15u) + 3u});
          in += 2;
        }
      }
      position += items.back().length;
    }
  }
  return items;
}

// Texts of mixed structure from a seed: prose-like words, random bytes,
// copies of earlier stretches at near and far distances, and runs around the
// run threshold and the run limit.
Bytes MixedText(std::mt19937& random, size_t length) {
  static const char* const kWords[] = {"der ", "Tag ", "war ", "lang, ", "und ", "ich ", "habe ", "Regen. ",
                                       "\r\n", "Abend ", "schrieb ", "nichts ", "Garten ", "die "};
  Bytes text;
  auto pick = [&](size_t bound) { return static_cast<size_t>(random() % bound); };
  while (text.size() < length) {
    switch (pick(6)) {
      case 0:
        for (size_t i = pick(40); i > 0; --i) {
          std::string word = kWords[pick(std::size(kWords))];
          text.insert(text.end(), word.begin(), word.end());
        }
        break;
      case 1:
        for (size_t i = pick(64); i > 0; --i) text.push_back(static_cast<uint8_t>(random()));
        break;
      case 2:
        for (size_t i = pick(64); i > 0; --i) text.push_back(static_cast<uint8_t>('a' + pick(3)));
        break;
      case 3: {
        if (text.empty()) break;
        size_t distance = 1 + pick(std::min<size_t>(text.size(), pick(2) ? 4200 : 20));
        size_t start = text.size() - distance;
        for (size_t i = 0, n = 1 + pick(40); i < n; ++i) text.push_back(text[start + i]);
        break;
      }
      case 4: {
        static const size_t kRuns[] = {14, 15, 16, 17, 40, 4094, 4095, 4096, 4111, 4112};
        text.insert(text.end(), kRuns[pick(std::size(kRuns))], static_cast<uint8_t>(pick(4) ? ' ' : random()));
        break;
      }
      default:
        text.push_back(static_cast<uint8_t>(random()));
    }
  }
  text.resize(length);
  return text;
}

Bytes RandomText(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  Bytes text(length);
  for (uint8_t& b : text) b = static_cast<uint8_t>(random());
  return text;
}

Bytes Prose(size_t length, size_t start = 0) {
  static const Bytes prose = [] {
    std::ifstream in(VELMO_FIXTURES_DIR "/prose_de.txt", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  EXPECT_GE(prose.size(), start + length) << "the prose fixture is missing or short";
  if (prose.size() < start + length) return Bytes(length, 'x');
  return Bytes(prose.begin() + static_cast<long>(start), prose.begin() + static_cast<long>(start + length));
}

TEST(LzCodec, FormatExamplesAreByteExact) {
  struct Case {
    std::string text;
    Bytes container;
  } cases[] = {
      {std::string(20, 'a'), {0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x61}},
      {"abcabcabc", {0x40, 0x10, 0x00, 0x61, 0x62, 0x63, 0x00, 0x33}},
      {"abc", {0x80, 0x61, 0x62, 0x63}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(ToBytes(c.text)), c.container) << "text: " << c.text;
    EXPECT_EQ(Unpack(c.container), ToBytes(c.text)) << "text: " << c.text;
  }
}

TEST(LzCodec, HandMadeContainers) {
  // Each shows one rule of the packer at a boundary; both coders must agree.
  const std::string abcde = "abcde";
  struct Case {
    const char* what;
    Bytes text;
    Bytes container;
  } cases[] = {
      {"15 equal bytes are a literal and a reference, not a run", Bytes(15, 'x'),
       {0x40, 0x40, 0x00, 'x', 0x00, 0x1B}},
      {"16 equal bytes are one run", Bytes(16, 'x'), {0x40, 0x80, 0x00, 0x00, 0x00, 0x00, 'x'}},
      {"a run of 5000 is split after 4095", Bytes(5000, 'x'),
       {0x40, 0xC0, 0x00, 0x00, 0x0F, 0xEF, 'x', 0x00, 0x03, 0x79, 'x'}},
      {"a run of 4110 leaves 15 bytes for a literal and a reference", Bytes(4110, 'x'),
       {0x40, 0xA0, 0x00, 0x00, 0x0F, 0xEF, 'x', 'x', 0x00, 0x1B}},
      {"a packed form of exactly n bytes stays packed", ToBytes("abcdeabcde"),
       {0x40, 0x04, 0x00, 'a', 'b', 'c', 'd', 'e', 0x00, 0x52}},
      {"a packed form of n + 1 bytes is stored", ToBytes("abcdabcd"),
       {0x80, 'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd'}},
      {"one byte", ToBytes("a"), {0x80, 'a'}},
      {"two bytes", ToBytes("ab"), {0x80, 'a', 'b'}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(c.text), c.container) << c.what;
    EXPECT_EQ(ReferencePack(c.text), c.container) << c.what;
    EXPECT_EQ(Unpack(c.container), c.text) << c.what;
  }
}

TEST(LzCodec, SeventeenItemsOpenASecondGroupOnlyWhenNeeded) {
  // 16 literals fill the first group exactly: no second control word.
  Bytes sixteen = ToBytes("0123456789ABCDEF");
  Bytes text = sixteen;
  text.insert(text.end(), sixteen.begin(), sixteen.end());  // one more item: a reference of 16
  Bytes container = Pack(text);
  ASSERT_EQ(container.size(), 1u + 2 + 16 + 2 + 2) << Describe(container);
  EXPECT_EQ(container[19], 0x80);  // second group: its one item is a copy
  EXPECT_EQ(container[20], 0x00);
  EXPECT_EQ(Unpack(container), text);
  EXPECT_EQ(Pack(RandomText(16, 1)).size(), 17u);  // 16 literals + 3 > 16: stored
}

TEST(LzCodec, RoundTripsAtEveryBoundaryLength) {
  const size_t lengths[] = {1, 2, 15, 16, 17, 4095, 4096, 8190, 8191};
  for (size_t length : lengths) {
    struct Kind {
      const char* name;
      Bytes text;
    } kinds[] = {
        {"run", Bytes(length, 'z')},
        {"random", RandomText(length, static_cast<unsigned>(length))},
        {"prose", Prose(length)},
        {"mixed", [&] {
           std::mt19937 random(static_cast<unsigned>(length));
           return MixedText(random, length);
         }()},
    };
    for (const Kind& kind : kinds) {
      Bytes container = Pack(kind.text);
      EXPECT_LE(container.size(), length + 1);
      EXPECT_EQ(container, ReferencePack(kind.text)) << kind.name << " of " << length;
      EXPECT_EQ(Unpack(container), kind.text) << kind.name << " of " << length;
      EXPECT_EQ(Unpack(container, length), kind.text) << kind.name << " of " << length << ", exact capacity";
    }
  }
}

TEST(LzCodec, RandomTextOfMaximumLengthIsStored) {
  Bytes text = RandomText(kMaxText, 7);
  Bytes container = Pack(text);
  ASSERT_EQ(container.size(), 8192u);
  EXPECT_EQ(container[0], 0x80);
  EXPECT_TRUE(std::equal(text.begin(), text.end(), container.begin() + 1));
}

TEST(LzCodec, ReferencesReachBack4095BytesAndNoFurther) {
  // A phrase, then a run (which leaves the hash table alone), then the phrase
  // again: its first three bytes were last looked up at position 0.
  const std::string phrase = "Heute Morgen am See.";
  for (size_t gap : {4095u - 20u, 4096u - 20u}) {
    Bytes text = ToBytes(phrase);
    text.insert(text.end(), gap, '-');
    text.insert(text.end(), phrase.begin(), phrase.end());
    Bytes container = Pack(text);
    EXPECT_EQ(container, ReferencePack(text));
    EXPECT_EQ(Unpack(container), text);
    const size_t again = phrase.size() + gap;
    std::vector<Item> items = ItemsOf(container);
    auto at = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.position == again; });
    ASSERT_NE(at, items.end()) << "gap " << gap;
    if (again == 4095) {
      EXPECT_EQ(at->kind, Item::kReference);
      EXPECT_EQ(at->offset, 4095u);
      EXPECT_EQ(at->length, 18u);
    } else {
      EXPECT_EQ(at->kind, Item::kLiteral) << "a reference 4096 bytes back";
    }
  }
}

TEST(LzCodec, MatchesTheReferenceOnMixedTexts) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 1500; ++round) {
    size_t length = 1 + random() % (round % 3 == 0 ? 64 : kMaxText);
    Bytes text = MixedText(random, length);
    Bytes container = Pack(text);
    ASSERT_EQ(container, ReferencePack(text)) << "round " << round << ", text " << Describe(text);
    ASSERT_EQ(Unpack(container), text) << "round " << round;
    if (container[0] == 0x40) {
      for (const Item& item : ItemsOf(container)) {
        if (item.kind == Item::kReference) {
          ASSERT_LE(item.offset, item.position);
          ASSERT_LE(item.offset, 4095u);
        } else if (item.kind == Item::kRun) {
          ASSERT_LE(item.length, 4095u);
        }
      }
    }
  }
}

TEST(LzCodec, DamagedContainersDecodeLikeTheReferenceWithinBounds) {
  std::mt19937 random(42);
  std::vector<Bytes> containers = {
      {0x40},
      {0x40, 0x80},
      {0x40, 0x80, 0x00, 0x00},
      {0x40, 0x80, 0x00, 0x00, 0x0F},                   // run cut off
      {0x40, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'r'},        // run of 4111
      {0x40, 0x80, 0x00, 0x00, 0xFF, 0xFF, 'r'},        // run of 65551
      {0x40, 0x80, 0x00, 0x01, 0x00},                   // reference before the start
      {0x40, 0x40, 0x00, 'a', 0x00, 0x2F},              // reference two back after one byte
      {0x80},
      {0x17, 0x00, 0x00, 'x', 'y'},                     // unknown header: packed
  };
  // A run of 4111 and 16 copies of 18 bytes repeatedly: far beyond 8192.
  Bytes long_output = {0x40, 0xFF, 0xFF, 0x00, 0x0F, 0xFF, 'r'};
  for (int i = 0; i < 15; ++i) long_output.insert(long_output.end(), {0x00, 0x1F});
  for (int group = 0; group < 40; ++group) {
    long_output.insert(long_output.end(), {0xFF, 0xFF});
    for (int i = 0; i < 16; ++i) long_output.insert(long_output.end(), {0x0F, 0xFF});
  }
  containers.push_back(long_output);
  for (int round = 0; round < 60; ++round) {
    Bytes container = Pack(MixedText(random, 1 + random() % kMaxText));
    container[0] = 0x40;
    containers.push_back(container);
  }
  std::vector<Bytes> damaged;
  for (const Bytes& container : containers) {
    damaged.push_back(container);
    for (int cut = 0; cut < 8; ++cut) damaged.emplace_back(container.begin(), container.begin() + random() % container.size());
    for (int flips = 0; flips < 8; ++flips) {
      Bytes copy = container;
      for (int i = 0; i < 1 + flips; ++i) copy[random() % copy.size()] ^= static_cast<uint8_t>(1 + random() % 255);
      damaged.push_back(copy);
    }
  }
  for (const Bytes& container : damaged) {
    if (container.empty()) continue;
    for (size_t capacity : {size_t{0}, size_t{1}, size_t{17}, size_t{100}, size_t{kMaxText}, size_t{kMaxText + 1}}) {
      ASSERT_EQ(Unpack(container, capacity), ReferenceUnpack(container, capacity))
          << "capacity " << capacity << ", container " << Describe(container);
    }
  }
}

// The decoder reads the next group's control word a group ahead, at the
// place the current group's control word promises, and takes whole words
// while it is far from the ends: containers cut at every length near their
// end, or damaged in their last bytes, promise places past the end and items
// cut off at every point. Capacities around the output slack of the fast
// loop and the full area.
TEST(LzCodec, ContainersDamagedNearTheirEndDecodeLikeTheReference) {
  std::mt19937 random(7);
  std::vector<Bytes> containers;
  for (size_t length : {size_t{300}, size_t{2048}, kMaxText}) {
    for (int round = 0; round < 3; ++round) containers.push_back(Pack(MixedText(random, length)));
  }
  // Groups of copy items only, whose control words promise 32 bytes each,
  // and a run in every group, which moves the next control word on.
  Bytes copies = {0x40, 0x00, 0x00};
  copies.insert(copies.end(), 16, 'q');
  for (int group = 0; group < 12; ++group) {
    copies.insert(copies.end(), {0xFF, 0xFF, 0x00, 0x00, 0x10, 'r'});
    for (int i = 1; i < 16; ++i) copies.insert(copies.end(), {0x01, static_cast<uint8_t>(i % 16)});
  }
  containers.push_back(copies);

  std::vector<Bytes> damaged;
  for (const Bytes& container : containers) {
    const size_t size = container.size();
    for (size_t cut = size > 64 ? size - 64 : 1; cut <= size; ++cut)
      damaged.emplace_back(container.begin(), container.begin() + static_cast<long>(cut));
    for (int flips = 0; flips < 64; ++flips) {
      Bytes copy = container;
      const size_t tail = std::min<size_t>(size - 1, 48);
      copy[size - 1 - random() % tail] = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
      damaged.push_back(copy);
    }
  }
  for (const Bytes& container : damaged) {
    for (size_t capacity :
         {size_t{39}, size_t{40}, size_t{41}, size_t{58}, size_t{1000}, kMaxText + 1}) {
      ASSERT_EQ(Unpack(container, capacity), ReferenceUnpack(container, capacity))
          << "capacity " << capacity << ", container " << Describe(container);
    }
  }
}

TEST(LzCodec, RunsEndingAtTheCapacityStopThere) {
  // Ten literals, then a run that ends just before, at or just after the
  // capacity, then enough literals that the run is decoded far from the
  // container's end.
  for (size_t capacity : {41u, 50u, 100u, 1000u, 4120u}) {
    for (size_t count : {capacity - 11, capacity - 10, capacity - 9}) {
      Bytes container = {0x40, 0x00, 0x20};
      for (int i = 0; i < 10; ++i) container.push_back(static_cast<uint8_t>('0' + i));
      container.insert(container.end(), {0x00, static_cast<uint8_t>((count - 16) >> 8),
                                         static_cast<uint8_t>(count - 16), 'r'});
      container.insert(container.end(), 5, 'x');
      container.insert(container.end(), {0x00, 0x00});
      container.insert(container.end(), 16, 'y');
      Bytes text = Unpack(container, capacity);
      EXPECT_EQ(text, ReferenceUnpack(container, capacity)) << "capacity " << capacity << ", run " << count;
      EXPECT_EQ(text.size(), std::min(capacity, 10 + count + 21)) << "capacity " << capacity << ", run " << count;
    }
  }
}

}  // namespace
}  // namespace velmo::store

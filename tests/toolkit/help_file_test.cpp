/*
 * Tests the help compiler and reader end to end. CompileHelpSource turns a text source into a
 * HelpCompilation whose image is a byte string, and HelpFile::FromBytes or FromStream parses that
 * image back into topics, lines, cross-references and a context-to-topic map. The tests cover a
 * round trip, the compiler's error messages with file and line, and the refusal of truncated,
 * altered and structurally inconsistent images. They also cover an unreadable stream and the built
 * compiler program run through the shell. EncodeHelpFile and HelpFileChecksum build images
 * directly, so a test can get past the checksum and reach the reader's structure checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "toolkit/help/help_file.h"
#include "toolkit/help/help_source.h"
#include "codepage/codepage.h"

namespace tk {
namespace {

// The source mixes a comment line, CR LF and LF line ends, a TAB, a doubled brace pair and three
// cross-references. Topic Start has two context numbers, one decimal and one hexadecimal, so a
// lookup by either one must give topic 0.
const char kSource[] =
    "# A small help source\n"
    "\n"
    ".topic Start 24, 0xFF03\n"
    "\n"
    "Übersicht\r\n"
    "Siehe {Speichern:Save} oder {{Klammern}}.\n"
    "\tEingerückt {a:Save}{b:Start}\n"
    "\n"
    "Letzte Zeile\n"
    "\n"
    "\n"
    ".topic Save 5\n"
    "Speichern\n";

TEST(HelpFileTest, CompiledSourceReadsBack) {
  HelpCompilation compiled = CompileHelpSource(kSource, "help.txt");
  // The streamed errors.front() is evaluated only when the assertion fails, so an empty error list
  // on success is never read.
  ASSERT_TRUE(compiled.ok()) << compiled.errors.front();
  HelpFile file = HelpFile::FromBytes(compiled.image);
  ASSERT_TRUE(file.ok()) << file.error();

  ASSERT_EQ(file.topicCount(), 2u);
  EXPECT_EQ(file.topicOfContext(24), 0);
  EXPECT_EQ(file.topicOfContext(0xFF03), 0);
  EXPECT_EQ(file.topicOfContext(5), 1);
  // Context 6 is in no topic header, so the lookup gives -1 instead of a topic index.
  EXPECT_EQ(file.topicOfContext(6), -1);

  const HelpTopic& start = *file.topic(0);
  // Blank lines before the heading and after the last line are dropped,
  // the blank line inside is kept.
  ASSERT_EQ(start.lines.size(), 5u);
  // Non-ASCII text is stored in code page 850, so the expected lines are converted from UTF-8
  // before they are compared.
  EXPECT_EQ(start.lines[0], Cp850FromUtf8("Übersicht"));
  // The markup is gone: {Speichern:Save} shows only the text before the colon, and the doubled
  // braces become single ones.
  EXPECT_EQ(start.lines[1], "Siehe Speichern oder {Klammern}.");
  // The TAB expands to the stop at column 8, so the line starts with eight spaces, and the two
  // references show as "a" and "b".
  EXPECT_EQ(start.lines[2], Cp850FromUtf8("        Eingerückt ab"));
  EXPECT_EQ(start.lines[3], "");
  EXPECT_EQ(start.lines[4], "Letzte Zeile");
  const std::vector<HelpCrossReference> expected = {
      {1, 6, 9, 1}, {2, 19, 1, 1}, {2, 20, 1, 0}};
  EXPECT_EQ(start.references, expected);
  EXPECT_EQ(file.topic(1)->lines, std::vector<std::string>{"Speichern"});
  // topic() returns nullptr for an index past the last topic.
  EXPECT_EQ(file.topic(2), nullptr);

  // A byte order mark and CR LF line ends change nothing.
  HelpCompilation marked = CompileHelpSource("\xEF\xBB\xBF# Kommentar\r\n.topic A 1\r\nText\r\n", "h.txt");
  ASSERT_TRUE(marked.ok()) << marked.errors.front();
  // The compilation's own topics are checked without reading the image back; the byte order mark,
  // the comment and the CR LF ends leave just "Text".
  EXPECT_EQ(marked.topics.at(0).lines, std::vector<std::string>{"Text"});

  // FromStream must give the same lines as FromBytes for the same image.
  std::istringstream stream(compiled.image);
  EXPECT_EQ(HelpFile::FromStream(stream).topic(0)->lines, start.lines);
}

TEST(HelpFileTest, CompilerReportsMistakesWithFileAndLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  // Each expected message is only a prefix: rfind(c.error, 0) == 0 checks that the first error
  // starts with it, so any text after it is not pinned down.
  const Case cases[] = {
      {".topic A 1\nx {see:Nowhere}\n", "h.txt:2: cross-reference to unknown topic Nowhere"},
      {".topic A 1\nx\n.topic B 2,1\ny\n", "h.txt:3: context 1 is already given in line 1"},
      {".topic A 1\nx\n.topic A 2\ny\n", "h.txt:3: topic A is already defined in line 1"},
      {".topic A-B 1\nx\n", "h.txt:1: topic name \"A-B\""},
      {".topic A\nx\n", "h.txt:1: topic A has no context number"},
      {".topic A 0x1G\nx\n", "h.txt:1: bad context number \"0x1G\""},
      {".topic A 65536\nx\n", "h.txt:1: bad context number \"65536\""},
      {".topic A 1\n", "h.txt:1: topic A has no text"},
      {"Text\n.topic A 1\nx\n", "h.txt:1: text outside a topic"},
      {".topic A 1\n.topik B 2\n", "h.txt:2: unknown directive \".topik\""},
      {".topic A 1\nx {open:A\n", "h.txt:2: cross-reference without closing }"},
      {".topic A 1\nx {noname}\n", "h.txt:2: cross-reference without :NAME"},
      {".topic A 1\nx {:A}\n", "h.txt:2: cross-reference needs a shown text"},
      {".topic A 1\nx } y\n", "h.txt:2: a single }"},
      {".topic A 1\nPfeil → hier\n", "h.txt:2: character U+2192 cannot be shown"},
      {"# nothing\n", "h.txt:1: no topic in the file"},
  };
  for (const Case& c : cases) {
    HelpCompilation compiled = CompileHelpSource(c.source, "h.txt");
    ASSERT_FALSE(compiled.ok()) << c.source;
    EXPECT_EQ(compiled.errors.front().rfind(c.error, 0), 0u)
        << "source:\n" << c.source << "got: " << compiled.errors.front();
    // A failed compilation leaves image empty, so nothing can be written from it.
    EXPECT_TRUE(compiled.image.empty());
  }

  // 76 columns pass, 77 do not; a TAB counts to its stop.
  std::string exact = ".topic A 1\n" + std::string(76, 'x') + "\n";
  // A line of exactly 76 characters is the widest one accepted.
  EXPECT_TRUE(CompileHelpSource(exact, "h.txt").ok());
  std::string wide = ".topic A 1\n" + std::string(77, 'x') + "\n";
  EXPECT_EQ(CompileHelpSource(wide, "h.txt").errors.at(0),
            "h.txt:2: line is 77 columns wide, at most 76");
  std::string tabbed = ".topic A 1\n" + std::string(70, 'x') + "\tx\n";  // 72 + 1
  EXPECT_TRUE(CompileHelpSource(tabbed, "h.txt").ok());
  // After 72 characters the TAB already stands on a stop, so it jumps to 80, and five more
  // characters make 85 columns.
  std::string over = ".topic A 1\n" + std::string(72, 'x') + "\txxxxx\n";  // 80 + 5
  EXPECT_FALSE(CompileHelpSource(over, "h.txt").ok());
}

TEST(HelpFileTest, DamagedFilesAreRefusedWithAReason) {
  HelpCompilation compiled = CompileHelpSource(kSource, "help.txt");
  ASSERT_TRUE(compiled.ok());
  const std::string& good = compiled.image;

  // Every proper prefix of a valid image, the empty one included, must fail with a non-empty
  // reason and leave nothing to look up.
  for (size_t length = 0; length < good.size(); ++length) {
    HelpFile file = HelpFile::FromBytes(good.substr(0, length));
    EXPECT_FALSE(file.ok()) << "cut to " << length;
    EXPECT_FALSE(file.error().empty());
    EXPECT_EQ(file.topic(0), nullptr);
    EXPECT_EQ(file.topicOfContext(24), -1);
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::string damaged = good;
    // XOR with the nonzero 0x41 always changes the byte, so each position in the image is checked
    // with a real change.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x41);
    EXPECT_FALSE(HelpFile::FromBytes(damaged).ok()) << "byte " << at;
  }
  // One extra trailing byte is refused too, so the length is checked exactly and not only as a
  // minimum.
  EXPECT_FALSE(HelpFile::FromBytes(good + "x").ok());
}

// Files whose checksum is right but whose structure is not: what a faulty
// writer could produce. The checksum is recomputed after each change.
TEST(HelpFileTest, InconsistentStructureIsRefused) {
  // Writes HelpFileChecksum of the changed bytes into bytes 20 to 23, lowest byte first, so only a
  // structure check can reject the result.
  auto resealed = [](std::string bytes) {
    uint32_t crc = HelpFileChecksum(bytes);
    for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
  };
  // One topic with the single line "abc" and no references; each case changes a copy of it.
  HelpTopic topic{{"abc"}, {}};
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  std::vector<Case> cases;
  {
    HelpTopic bad = topic;
    // Column 2 with length 2 ends at column 4, past the 3 characters of "abc".
    bad.references.push_back({0, 2, 2, 0});  // runs past the line
    cases.push_back({"reference past the line", EncodeHelpFile({bad}, {{1, 0}}), "bad cross-reference"});
    bad.references = {{0, 0, 1, 3}};
    cases.push_back({"reference target", EncodeHelpFile({bad}, {{1, 0}}), "bad cross-reference"});
    bad.references = {{1, 0, 1, 0}};
    cases.push_back({"reference line", EncodeHelpFile({bad}, {{1, 0}}), "bad cross-reference"});
  }
  // Context 1 points to topic index 1, but only topic 0 exists.
  cases.push_back({"context target", EncodeHelpFile({topic}, {{1, 1}}), "context points to a missing topic"});
  cases.push_back({"no topics", EncodeHelpFile({}, {}), "bad topic count"});
  cases.push_back({"empty topic", EncodeHelpFile({HelpTopic{}}, {}), "topic without text"});
  {
    // Two topics and two contexts in ascending order. The edits below treat bytes 24 to 39 as two
    // 8-byte context entries and work on copies of these bytes.
    std::string bytes = EncodeHelpFile({topic, topic}, {{1, 0}, {2, 1}});
    // Contexts swapped into the wrong order.
    std::string swapped = bytes;
    std::copy(bytes.begin() + 32, bytes.begin() + 40, swapped.begin() + 24);
    std::copy(bytes.begin() + 24, bytes.begin() + 32, swapped.begin() + 32);
    cases.push_back({"context order", resealed(swapped), "context index out of order"});
    // A topic offset far beyond the file.
    std::string far = bytes;
    far[40 + 3] = 0x7F;
    cases.push_back({"topic offset", resealed(far), "topic lies outside the file"});
    // A topic size one too large (it then overlaps the next record).
    std::string longer = bytes;
    longer[44] = static_cast<char>(longer[44] + 1);
    cases.push_back({"topic size", resealed(longer), "topic record has a wrong size"});
    // A huge context count.
    std::string counted = bytes;
    counted[15] = 0x40;
    cases.push_back({"context count", resealed(counted), "help file index is truncated"});
  }
  for (const Case& c : cases) {
    HelpFile file = HelpFile::FromBytes(c.bytes);
    // error() must equal the exact reason, so each case proves which check rejected it and not
    // only that it failed.
    EXPECT_EQ(file.error(), c.error) << c.what;
  }
}

TEST(HelpFileTest, AStreamThatCannotBeReadReportsAnError) {
  std::istringstream stream;
  // With failbit set before any read, FromStream cannot read the image and reports its own error
  // text.
  stream.setstate(std::ios::failbit);
  HelpFile file = HelpFile::FromStream(stream);
  EXPECT_FALSE(file.ok());
  EXPECT_EQ(file.error(), "cannot read help file");
}

// The executable the build runs: exit codes and the written file.
TEST(HelpFileTest, CompilerProgramWritesTheFileOrFails) {
  const std::filesystem::path program =
      std::filesystem::path(VELMO_BUILD_DIR) / "src/toolkit/converters/velmo_help_compiler";
  // A missing program skips the test instead of failing it.
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "help compiler not built";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmo_help_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [](const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  };
  auto run = [&](const std::string& source, const std::string& output) {
    std::string command = program.string() + " " + (dir / source).string() + " " +
                          (dir / output).string() + " 2>" + (dir / "errors").string();
    int status = std::system(command.c_str());
    // std::system returns a wait status; only a normal exit gives a code, and anything else
    // becomes -1, which never matches an expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  write(dir / "good.txt", kSource);
  write(dir / "bad.txt", ".topic A 1\n{x:B}\n");
  EXPECT_EQ(run("good.txt", "OUT.HLP"), 0);
  std::ifstream written(dir / "OUT.HLP", std::ios::binary);
  EXPECT_TRUE(HelpFile::FromStream(written).ok());

  // A source error gives exit code 1 and leaves no output file behind.
  EXPECT_EQ(run("bad.txt", "BAD.HLP"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "BAD.HLP"));
  std::ifstream errors(dir / "errors");
  std::string first;
  std::getline(errors, first);
  EXPECT_NE(first.find("bad.txt:2: cross-reference to unknown topic B"), std::string::npos) << first;

  // An input file that does not exist gives exit code 2, which is kept apart from the code for a
  // source error.
  EXPECT_EQ(run("missing.txt", "M.HLP"), 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tk

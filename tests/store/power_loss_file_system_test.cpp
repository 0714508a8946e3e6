/*
 * Tests for PowerLossFileSystem. It sits over a MemoryFileSystem that shows every change at once,
 * and when the power is lost it rewinds that disk to what was made durable: file bytes by Sync,
 * names by SyncDirectory. Each test starts with a directory /j that holds old = "alt". After
 * LosePower, calls fail with EIO until Restart. Tests that set the disk directly call Restart
 * afterwards, as the constructor does.
 */
#include "support/power_loss_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

namespace velmo::store {
namespace {

using Files = std::map<std::string, std::string>;

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

class PowerLossTest : public ::testing::Test {
 protected:
  PowerLossTest() {
    disk.MakeDirectory("/j");
    disk.SetFile("/j/old", "alt");
    power.Restart();
  }

  FileHandle OpenFile(const std::string& name, OpenMode mode) {
    Result<FileHandle> opened = power.Open(name, mode);
    EXPECT_TRUE(opened.ok()) << opened.status().Describe();
    return opened.ok() ? *opened : FileHandle{};
  }
  void Write(FileHandle file, uint64_t offset, const std::string& text) {
    ASSERT_TRUE(power.WriteAt(file, offset, Bytes(text), text.size()).ok());
  }

  MemoryFileSystem disk;
  PowerLossFileSystem power{disk};
};

TEST_F(PowerLossTest, KeepsOnlyWhatSyncAndSyncDirectoryMadeDurable) {
  // Synced bytes under a synced name survive; the writes after them do not.
  FileHandle kept = OpenFile("/j/kept", OpenMode::kCreateTruncate);
  Write(kept, 0, "eins");
  ASSERT_TRUE(power.Sync(kept).ok());
  Write(kept, 4, " zwei");
  // A name made durable before its bytes: the file is there, empty.
  FileHandle empty = OpenFile("/j/empty", OpenMode::kCreateTruncate);
  Write(empty, 0, "nie gesynct");
  ASSERT_TRUE(power.SyncDirectory("/j/").ok());
  // Synced bytes under a name never made durable: gone.
  FileHandle lost = OpenFile("/j/lost", OpenMode::kCreateTruncate);
  Write(lost, 0, "weg");
  ASSERT_TRUE(power.Sync(lost).ok());
  // A truncation of a file is data too.
  FileHandle old = OpenFile("/j/old", OpenMode::kCreateTruncate);
  Write(old, 0, "neu und länger");
  // Before the cut the disk holds all four files; the cut keeps only the synced "eins" of kept,
  // keeps empty with no bytes, drops lost because its name came after the directory sync, and
  // rewinds the truncated old.
  EXPECT_EQ(disk.Files().size(), 4u);

  power.LosePower();
  EXPECT_EQ(disk.Files(), (Files{{"/j/kept", "eins"}, {"/j/empty", ""}, {"/j/old", "alt"}}));
  EXPECT_TRUE(power.power_lost());
  EXPECT_EQ(power.Stat("/j/kept").status().error(), EIO);
  EXPECT_EQ(power.Close(kept).error(), EIO);
  power.Restart();
  EXPECT_EQ(*ReadWholeFile(power, "/j/kept"), "eins");
}

TEST_F(PowerLossTest, NameChangesRevertUntilTheDirectoryIsSynced) {
  disk.SetFile("/j/gone", "bleibt");
  power.Restart();
  ASSERT_TRUE(power.Rename("/j/old", "/j/renamed").ok());
  ASSERT_TRUE(power.Remove("/j/gone").ok());
  // Neither the rename nor the removal was followed by SyncDirectory, so both are undone.
  power.LosePower();
  EXPECT_EQ(disk.Files(), (Files{{"/j/old", "alt"}, {"/j/gone", "bleibt"}}));

  // A replacement by rename holds once the directory is synced.
  power.Restart();
  // ReplaceFileContents survives the cut with no sync made here, so its own calls made both the
  // bytes and the name durable.
  ASSERT_TRUE(ReplaceFileContents(power, "/j/old", "ersetzt").ok());
  power.LosePower();
  EXPECT_EQ(disk.Files(), (Files{{"/j/old", "ersetzt"}, {"/j/gone", "bleibt"}}));
}

TEST_F(PowerLossTest, UnsyncedNameChangesMaySurviveAllOrOnlyTheLastOne) {
  const struct {
    UnsyncedNames names;
    Files survives;
  } kCases[] = {
      {UnsyncedNames::kLost, {{"/j/old", "alt"}, {"/j/b", "b"}}},
      // The names are there; the bytes that were never synced are not.
      {UnsyncedNames::kKept, {{"/j/c", "alt"}, {"/j/new", ""}}},
      {UnsyncedNames::kOnlyLastKept, {{"/j/old", "alt"}}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(static_cast<int>(test.names));
    disk.ReplaceFiles({{"/j/old", "alt"}, {"/j/b", "b"}, {"/j/a", "a"}});
    power.Restart();
    ASSERT_TRUE(power.Remove("/j/a").ok());
    ASSERT_TRUE(power.SyncDirectory("/j").ok());  // only this removal is durable
    FileHandle created = OpenFile("/j/new", OpenMode::kCreateTruncate);
    Write(created, 0, "nie gesynct");
    ASSERT_TRUE(power.Rename("/j/old", "/j/c").ok());
    EXPECT_EQ(power.Rename("/j/nowhere", "/j/d").error(), ENOENT);  // no change
    ASSERT_TRUE(power.Remove("/j/b").ok());
    // PowerCut{0, 1, names} means no torn bytes, sectors of one byte, and the chosen rule for
    // unsynced names; the failed rename counts as no change, so for kOnlyLastKept the last change
    // is the removal of b: old stays, and neither new nor c appears.
    power.LosePower(PowerCut{0, 1, test.names});
    EXPECT_EQ(disk.Files(), test.survives);
  }
}

TEST_F(PowerLossTest, TornCutKeepsAPrefixOfTheUnsyncedWritesOfEachFile) {
  const struct {
    size_t torn_bytes;
    std::string survives;
  } kCases[] = {{0, "alt"}, {1, "alt1"}, {5, "alt12345"}, {6, "Xlt12345"}, {7, "XY"}, {100, "XY"}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.torn_bytes);
    disk.ReplaceFiles({{"/j/old", "alt"}});
    power.Restart();
    FileHandle old = OpenFile("/j/old", OpenMode::kReadWrite);
    Write(old, 3, "12345");
    Write(old, 0, "XY");
    ASSERT_TRUE(power.Truncate(old, 2).ok());
    // Unsynced changes are kept in order up to torn_bytes bytes: 1 keeps the "1" written at offset
    // 3, 6 adds the "X" at offset 0, and the truncation to 2 holds only once both bytes of "XY"
    // are kept, so 7 gives "XY".
    power.LosePower(test.torn_bytes);
    EXPECT_EQ(disk.Files(), (Files{{"/j/old", test.survives}}));
  }
}

TEST_F(PowerLossTest, TornCutKeepsWholeSectorsWhenTheDiskWritesThemWhole) {
  const struct {
    size_t torn_bytes;
    std::string survives;
  } kCases[] = {{1, "alta"}, {4, "alta"}, {5, "altaaaab"}, {8, "altaaaab"}, {9, "altaaaabbbbc"}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.torn_bytes);
    disk.ReplaceFiles({{"/j/old", "alt"}});
    power.Restart();
    FileHandle old = OpenFile("/j/old", OpenMode::kReadWrite);
    Write(old, 3, "aaaabbbbc");  // in sectors of 4: "alt" + "a", "aaab", "bbbc"
    // Only whole sectors of 4 bytes survive, counted in write order: 4 torn bytes cover the first
    // sector (1 byte) but only 3 of "aaab", so 4 gives "alta" like 1, while 5 covers both sectors.
    power.LosePower(PowerCut{test.torn_bytes, 4});
    EXPECT_EQ(disk.Files(), (Files{{"/j/old", test.survives}}));
  }
}

TEST_F(PowerLossTest, CutsThePowerRightAfterTheChosenOperation) {
  power.CutPowerAfter(3);
  FileHandle file = OpenFile("/j/old", OpenMode::kReadWrite);  // 1
  Write(file, 0, "neu");                                       // 2
  ASSERT_TRUE(power.Sync(file).ok());                          // 3, then the cut
  EXPECT_TRUE(power.power_lost());
  EXPECT_EQ(power.WriteAt(file, 0, Bytes("x"), 1).error(), EIO);
  // The Sync was the third operation, so "neu" became durable; the WriteAt refused after the cut
  // is not counted.
  EXPECT_EQ(power.operation_count(), 3);
  EXPECT_EQ(disk.Files(), (Files{{"/j/old", "neu"}}));
  power.Restart();
  // Restart clears both the operation count and power_lost.
  EXPECT_EQ(power.operation_count(), 0);
  EXPECT_FALSE(power.power_lost());
}

}  // namespace
}  // namespace velmo::store

#include "teacher/teacher_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_files.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "state/game_state.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Index of a set in the checks: 0 topics, 1-20 passages of that topic, then these two.
constexpr int kCompletions = 21;
constexpr int kGuesses = 22;

struct Member {
  int set;
  int k;
  friend bool operator==(const Member&, const Member&) = default;
};

// Every member the game ever tests that the sets hold, in a fixed order.
std::vector<Member> DisabledMembers() {
  std::vector<Member> found;
  for (int t = 1; t <= 20; ++t)
    if (DisabledTopics.Contains(t)) found.push_back({0, t});
  for (int t = 1; t <= 20; ++t)
    for (int p = 1; p <= 20; ++p)
      if (DisabledPassages[t].Contains(p)) found.push_back({t, p});
  for (int c = 1; c <= 9; ++c)
    if (DisabledCompletions.Contains(c)) found.push_back({kCompletions, c});
  for (int g = 1; g <= 5; ++g)
    if (DisabledGuesses.Contains(g)) found.push_back({kGuesses, g});
  return found;
}

std::string Block(std::size_t size, std::vector<std::pair<std::size_t, std::uint8_t>> bytes = {}) {
  std::string data(size, '\0');
  for (auto [offset, value] : bytes) data[offset] = static_cast<char>(value);
  return data;
}

// Runs in a fresh temporary folder, as the game would in a pupil's folder, with the environment
// and the shared state put back afterwards.
class TeacherFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ClearExitMessages();
    FileOpenMode = kOpenReadWrite;
    TeacherFilePath = "teacher.def";
    // Left-over sets from an earlier load must not survive a load that finds no file.
    for (auto& set : TeacherSettings.topics_and_passages) set.bytes.fill(0xFF);
    DisabledCompletions.bytes.fill(0xFF);
    DisabledGuesses.bytes.fill(0xFF);
    TeacherFilePresent = false;
  }
  void TearDown() override {
    SetEnvironmentBlock(nullptr);
    ResetGameState();
    ResetTeacherSettings();
    ClearExitMessages();
  }

  void WriteFile(const fs::path& path, const std::string& data, bool read_only = false) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    if (read_only)
      fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }

  // Drive W: is the folder w inside the temporary folder, as in a school's network set-up.
  void UseNetworkDrive() {
    drive_entry_ = "ZIMRONA_DRIVE_W=" + (folder_ / "w").string();
    environment_[0] = drive_entry_.c_str();
    environment_[1] = nullptr;
    SetEnvironmentBlock(environment_);
    FileOpenMode = kOpenReadOnlyDenyNone;
    TeacherFilePath = "W:\\qelt\\heb\\teacher.def";
  }
  fs::path NetworkFile() const { return folder_ / "w" / "qelt" / "heb" / "teacher.def"; }

  static int Load() {
    return RunWithExitChain([] { LoadTeacherSettings(); });
  }

  const TempFolder temp_;
  const CurrentFolder here_{temp_.path()};
  const fs::path folder_{temp_.path()};
  std::string drive_entry_;
  const char* environment_[2] = {nullptr, nullptr};
};

// The block's layout: which bytes of the file disable which choices.
struct LayoutCase {
  const char* name;
  std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
  std::vector<Member> disabled;
};

TEST_F(TeacherFileTest, FileBytesLandInTheirSets) {
  const LayoutCase cases[] = {
      {"738 zero bytes", {}, {}},
      {"topic 1, passages 1 and 2 of topic 2", {{2, 0x02}, {66, 0x06}}, {{0, 1}, {2, 1}, {2, 2}}},
      {"all nine completion types",
       {{674, 0xFE}, {675, 0x03}},
       {{kCompletions, 1},
        {kCompletions, 2},
        {kCompletions, 3},
        {kCompletions, 4},
        {kCompletions, 5},
        {kCompletions, 6},
        {kCompletions, 7},
        {kCompletions, 8},
        {kCompletions, 9}}},
      {"guess counts 2 and 5", {{706, 0x24}}, {{kGuesses, 2}, {kGuesses, 5}}},
      {"topic 20 and its passage 20", {{4, 0x10}, {2 + 32 * 20 + 2, 0x10}}, {{0, 20}, {20, 20}}},
      {"the two leading bytes mean nothing", {{0, 0xFF}, {1, 0xFF}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("teacher.def", Block(kTeacherFileBytes, c.bytes));
    ASSERT_EQ(Load(), 0);
    EXPECT_TRUE(TeacherFilePresent);
    EXPECT_EQ(DisabledMembers(), c.disabled);
  }
}

TEST_F(TeacherFileTest, TopicOneAndTwoPassagesLeaveTopicTwoPassageThreeFirst) {
  WriteFile("teacher.def", Block(kTeacherFileBytes, {{2, 0x02}, {66, 0x06}}));
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(DisabledTopics.Contains(1));
  EXPECT_FALSE(DisabledTopics.Contains(2));
  EXPECT_TRUE(DisabledPassages[2].Contains(1));
  EXPECT_TRUE(DisabledPassages[2].Contains(2));
  EXPECT_FALSE(DisabledPassages[2].Contains(3));
  EXPECT_TRUE(DisabledPassages[1].Empty());  // topic 1's own passages stay as the file has them
}

TEST_F(TeacherFileTest, NoFileDisablesNothing) {
  ASSERT_EQ(Load(), 0);
  EXPECT_FALSE(TeacherFilePresent);
  EXPECT_TRUE(DisabledMembers().empty());
  EXPECT_EQ(TeacherSettings.topics_and_passages[7], NumberSet{});
  EXPECT_TRUE(ExitMessages().empty());
}

// How many bytes the file holds decides whether the game goes on.
struct SizeCase {
  std::size_t size;
  int exit_code;
};

TEST_F(TeacherFileTest, AShortFileEndsTheProgramWithReadError) {
  const SizeCase cases[] = {{0, 100}, {1, 100}, {737, 100}, {738, 0}, {739, 0}, {4096, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    ClearExitMessages();
    WriteFile("teacher.def", Block(c.size));
    EXPECT_EQ(Load(), c.exit_code);
    EXPECT_TRUE(TeacherFilePresent);
    if (c.exit_code == 0) {
      EXPECT_TRUE(ExitMessages().empty());
    } else {
      EXPECT_EQ(ExitMessages(),
                std::vector<std::string>{"teacher.def: read error (I/O error 100)"});
    }
  }
}

TEST_F(TeacherFileTest, ALongerFileGivesOnlyItsFirstBlock) {
  std::string data(kTeacherFileBytes + 300, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
  WriteFile("teacher.def", data);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(std::memcmp(&TeacherSettings, data.data(), kTeacherFileBytes), 0);
}

// A file that cannot be opened in the game's open mode counts as absent, whatever the reason.
struct OpenCase {
  const char* name;
  bool read_only;
  std::uint8_t open_mode;
  bool present;
};

TEST_F(TeacherFileTest, OpenModeDecidesWhetherAReadOnlyFileCounts) {
  const OpenCase cases[] = {
      {"writable, local read-write", false, kOpenReadWrite, true},
      {"read-only, local read-write", true, kOpenReadWrite, false},
      {"read-only, network read-only", true, kOpenReadOnlyDenyNone, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove("teacher.def");
    WriteFile("teacher.def", Block(kTeacherFileBytes, {{706, 0x02}}), c.read_only);
    FileOpenMode = c.open_mode;
    EXPECT_EQ(TeacherFileExists("teacher.def"), c.present);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(TeacherFilePresent, c.present);
    EXPECT_EQ(DisabledGuesses.Contains(1), c.present);
  }
}

TEST_F(TeacherFileTest, AFolderInThePlaceOfTheFileCountsAsAbsent) {
  fs::create_directory("teacher.def");
  EXPECT_FALSE(TeacherFileExists("teacher.def"));
  ASSERT_EQ(Load(), 0);
  EXPECT_FALSE(TeacherFilePresent);
  EXPECT_TRUE(DisabledMembers().empty());
}

// A named pipe that nobody writes to would never give its bytes: it counts as absent in either
// open mode, and the start-up goes on. The alarm ends a run that would wait for ever.
TEST_F(TeacherFileTest, ANamedPipeCountsAsAbsent) {
  for (std::uint8_t mode : {kOpenReadWrite, kOpenReadOnlyDenyNone}) {
    SCOPED_TRACE("open mode " + std::to_string(mode));
    ASSERT_EQ(::mkfifo("teacher.def", 0666), 0);
    FileOpenMode = mode;
    ::alarm(5);
    const bool exists = TeacherFileExists("teacher.def");
    const int code = Load();
    ::alarm(0);
    EXPECT_FALSE(exists);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(TeacherFilePresent);
    EXPECT_TRUE(DisabledMembers().empty());
    fs::remove("teacher.def");
  }
}

TEST_F(TeacherFileTest, NetworkModeReadsTheFileOnDriveW) {
  UseNetworkDrive();
  WriteFile(NetworkFile(), Block(kTeacherFileBytes, {{674, 0x08}}), /*read_only=*/true);
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(TeacherFilePresent);
  EXPECT_EQ(DisabledMembers(), (std::vector<Member>{{kCompletions, 3}}));
}

TEST_F(TeacherFileTest, NetworkModeNeverLooksInTheCurrentFolder) {
  UseNetworkDrive();
  WriteFile("teacher.def", Block(kTeacherFileBytes, {{674, 0x08}}));
  ASSERT_EQ(Load(), 0);
  EXPECT_FALSE(TeacherFilePresent);
  EXPECT_TRUE(DisabledMembers().empty());
}

TEST_F(TeacherFileTest, AShortNetworkFileIsReportedByItsGameName) {
  UseNetworkDrive();
  WriteFile(NetworkFile(), Block(100));
  EXPECT_EQ(Load(), 100);
  EXPECT_EQ(ExitMessages(),
            std::vector<std::string>{"W:\\qelt\\heb\\teacher.def: read error (I/O error 100)"});
}

}  // namespace

// The game's environment look-up and the DOS names of network mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/environment.h"
#include "state/network_mode.h"

namespace {

// Each test installs its own environment block through Use, then checks what look-ups, network
// mode and drive mapping make of it. The block holds bare pointers into the fixture's strings, so
// both members must live as long as it is installed.
class EnvironmentTest : public ::testing::Test {
 protected:
  void Use(std::vector<std::string> entries) {
    entries_ = std::move(entries);
    block_.clear();
    // Pointers are taken only once entries_ is final, since changing it later could leave them
    // dangling; a null pointer ends the list.
    for (const auto& e : entries_) block_.push_back(e.c_str());
    block_.push_back(nullptr);
    SetEnvironmentBlock(block_.data());
  }
  // Runs before the members are destroyed, so no pointer to them stays installed.
  void TearDown() override { SetEnvironmentBlock(nullptr); }

 private:
  std::vector<std::string> entries_;
  std::vector<const char*> block_;
};

TEST_F(EnvironmentTest, LookUpByUpperCasedNameFirstMatchWins) {
  Use({"PATH=/bin", "limkos=lower", "LIMKOS=net", "LIMKOS=second", "LIMKOSX=other", "EMPTY="});
  struct Case {
    const char* name;
    const char* value;
  };
  // "limkos" gives "net", not "lower": the name asked for is upper-cased, the entries are not.
  const Case cases[] = {
      {"LIMKOS", "net"}, {"limkos", "net"}, {"LimKos", "net"}, {"LIMKOSX", "other"},
      {"EMPTY", ""},     {"MISSING", ""},   {"PATH", "/bin"},  {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetEnvValue(c.name).view(), c.value) << c.name;
}

TEST_F(EnvironmentTest, NetworkModeNeedsANonEmptyValue) {
  Use({"LIMKOS="});
  EXPECT_FALSE(NetworkMode());
  Use({"limkos=1"});  // the environment itself is not upper-cased
  EXPECT_FALSE(NetworkMode());
  Use({"LIMKOS=1"});
  EXPECT_TRUE(NetworkMode());
}

TEST_F(EnvironmentTest, LongNamesAndValuesAreCut) {
  const std::string name32(32, 'A');
  const std::string value(300, 'v');
  // The 32-letter name matches this 31-letter entry, and 300 characters come back as 255.
  Use({std::string(31, 'A') + "=" + value});
  EXPECT_EQ(GetEnvValue(name32).size(), 255U);  // the name is cut to 31 characters
}

TEST_F(EnvironmentTest, DriveWMapsToItsFolder) {
  // Without ZIMRONA_DRIVE_W, drive W falls back to /mnt/w.
  Use({});
  EXPECT_EQ(HostPathFromDos("W:\\qelt\\heb\\teacher.def"), "/mnt/w/qelt/heb/teacher.def");
  EXPECT_EQ(HostPathFromDos("teacher.def"), "teacher.def");
  Use({"ZIMRONA_DRIVE_W=/srv/school"});
  EXPECT_EQ(HostPathFromDos("W:\\qelt"), "/srv/school/qelt");
  EXPECT_EQ(HostPathFromDos("w:\\qelt\\heb"), "/srv/school/qelt/heb");
}

}  // namespace

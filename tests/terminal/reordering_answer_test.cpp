// The terminal's answer to the reordering question, read while the first screen is drawn: in
// pieces as it comes, among keys typed meanwhile, or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/terminal/private/term_caps.h"
#include "host/terminal/private/term_console.h"

namespace {

// Standard input and output swapped for pipes: the test writes what the terminal sends and reads
// what the game asked.
class ReorderingAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(input_), 0);
    ASSERT_EQ(pipe(output_), 0);
    saved_in_ = dup(STDIN_FILENO);
    saved_out_ = dup(STDOUT_FILENO);
    dup2(input_[0], STDIN_FILENO);
    dup2(output_[1], STDOUT_FILENO);
  }
  void TearDown() override {
    dup2(saved_in_, STDIN_FILENO);
    dup2(saved_out_, STDOUT_FILENO);
    for (int fd : {input_[0], input_[1], output_[0], output_[1], saved_in_, saved_out_}) close(fd);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(input_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Asked() {
    char buffer[64];
    const ssize_t n = read(output_[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }

  int input_[2] = {-1, -1};
  int output_[2] = {-1, -1};
  int saved_in_ = -1, saved_out_ = -1;
};

TEST_F(ReorderingAnswerTest, TheAnswerInPiecesDecidesAndTheKeysAroundItAreKept) {
  struct Case {
    const char* answer;  // the mode's answer, before the attributes' answer
    bool off;
  };
  for (const Case c :
       {Case{"\x1b[8;1$y", false}, Case{"\x1b[8;2$y", true}, Case{"\x1b[8;3$y", false},
        Case{"\x1b[8;4$y", true}, Case{"\x1b[8;0$y", false}, Case{"", false}}) {
    SCOPED_TRACE(c.answer);
    ReorderingAnswer answer;
    ASSERT_TRUE(answer.Ask(1000, 300));
    EXPECT_EQ(Asked(), "\x1b[8$p\x1b[c");
    EXPECT_TRUE(answer.Pending());
    EXPECT_FALSE(answer.Collect(1000, false));  // nothing has come: no wait
    EXPECT_TRUE(answer.Pending());
    // A key typed before the answer, the answer cut in two, a key after it.
    const std::string all = std::string("a") + c.answer + "\x1b[?62;22cz";
    const std::size_t cut = all.size() / 2;
    Send(all.substr(0, cut));
    EXPECT_TRUE(answer.Collect(1010, false));
    EXPECT_TRUE(answer.Pending()) << "decided on half an answer";
    Send(all.substr(cut));
    EXPECT_TRUE(answer.Collect(1020, false));
    EXPECT_FALSE(answer.Pending());
    EXPECT_EQ(answer.ReorderingOff(), c.off);
    EXPECT_EQ(answer.TakeRest(), "az");
  }
}

TEST_F(ReorderingAnswerTest, NoAnswerEndsAtTheDeadlineWithTheKeysKept) {
  ReorderingAnswer answer;
  ASSERT_TRUE(answer.Ask(1000, 300));
  Send("q");
  EXPECT_TRUE(answer.Collect(1100, false));
  EXPECT_TRUE(answer.Pending());
  EXPECT_FALSE(answer.Collect(1300, false));  // the time is up: nothing more is read
  EXPECT_FALSE(answer.Pending());
  EXPECT_FALSE(answer.ReorderingOff());
  EXPECT_EQ(answer.TakeRest(), "q");
}

TEST_F(ReorderingAnswerTest, AnEndBeforeTheAnswerWaitsForIt) {
  ReorderingAnswer answer;
  ASSERT_TRUE(answer.Ask(TermNowMs(), 300));
  Send("\x1b[8;2$y\x1b[?1;2c");
  EXPECT_TRUE(answer.Collect(TermNowMs(), true));
  EXPECT_FALSE(answer.Pending());
  EXPECT_TRUE(answer.ReorderingOff());
  // Without any answer the wait lasts to the deadline and no longer.
  ReorderingAnswer silent;
  const long long asked = TermNowMs();
  ASSERT_TRUE(silent.Ask(asked, 50));
  Asked();
  silent.Collect(TermNowMs(), true);
  EXPECT_FALSE(silent.Pending());
  EXPECT_GE(TermNowMs() - asked, 49);
  EXPECT_LT(TermNowMs() - asked, 1000);
}

}  // namespace

// What a scope holds when the program halts from inside it: undone once, newest first, whether the
// halt's unwinding runs the scopes' destructors or (as on the page) none, and never what the
// caller of the runner that catches the halt holds.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "ui/saved_screen.h"

namespace {

std::vector<std::string> undone;

// Holds something that its end or a halt undoes, noting it the first time.
class Held {
 public:
  explicit Held(const char* name) : name_(name) {}
  ~Held() { Undo(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  void Undo() {
    if (done_) return;
    done_ = true;
    undone.emplace_back(name_);
  }
  const HaltCleanup& cleanup() const { return cleanup_; }

 private:
  const char* name_;
  bool done_ = false;
  HaltCleanup cleanup_{[](void* self) { static_cast<Held*>(self)->Undo(); }, this};
};

// A scope whose frame is left without its destructors, as the page's halt leaves it.
template <typename T, typename... Args>
void HoldForever(Args... args) {
  alignas(T) static unsigned char storage[4][sizeof(T)];
  static int used = 0;
  new (storage[used++ % 4]) T(args...);
}

class HaltCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override { undone.clear(); }
};

TEST_F(HaltCleanupTest, AHaltUndoesWhatFramesWithoutDestructorsHoldNewestFirst) {
  const int code = RunWithExitChain([] {
    HoldForever<Held>("outer");
    HoldForever<Held>("inner");
    Halt(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(undone, (std::vector<std::string>{"inner", "outer"}));
  EXPECT_EQ(InnermostHaltCleanup(), nullptr);
}

TEST_F(HaltCleanupTest, EachIsUndoneOnceAndWhatTheRunnersCallerHoldsNotAtAll) {
  const Held caller("caller");
  const int code = RunWithExitChain([] {
    { const Held ended("ended"); }
    const Held unwound("unwound");
    Halt(3);
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(undone, (std::vector<std::string>{"ended", "unwound"}));
  EXPECT_EQ(InnermostHaltCleanup(), &caller.cleanup());
}

TEST_F(HaltCleanupTest, AWindowLeftOpenByAHaltPutsItsCellsBack) {
  std::memset(ScreenMemory, 'a', kScreenMemoryBytes);
  RunWithExitChain([] {
    HoldForever<SavedScreen>();
    std::memset(ScreenMemory, 'b', kScreenMemoryBytes);
    HoldForever<SavedScreen>();
    std::memset(ScreenMemory, 'c', kScreenMemoryBytes);
    Halt(0);
  });
  // Both windows closed, the inner first: the cells as they were before the outer one.
  for (int i = 0; i < kScreenMemoryBytes; ++i) ASSERT_EQ(ScreenMemory[i], 'a') << i;
}

}  // namespace

// The synthesiser created beside the window's start: the ready callback comes
// exactly once whether it is registered before or after the synthesiser is
// in, and take() hands over what the factory returned, error included.
#include "pending_synthesiser.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/fake_synthesiser.hpp"

namespace quillora {
namespace {

// A factory that returns only once the test lets it.
struct HeldFactory {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();

  SynthesiserFactory factory() {
    return [released = released]() -> SynthesiserResult {
      released.wait();
      return make_fake_synthesiser();
    };
  }
};

TEST(PendingSynthesiser, CallsBackOnceWhenRegisteredBeforeTheSynthesiserIsIn) {
  HeldFactory held;
  PendingSynthesiser pending(held.factory());
  std::atomic<int> calls = 0;
  std::promise<void> called;
  pending.when_ready([&] {
    if (++calls == 1) called.set_value();
  });
  EXPECT_EQ(calls, 0);
  held.release.set_value();
  called.get_future().wait();
  auto synthesiser = pending.take();
  ASSERT_TRUE(synthesiser.has_value());
  EXPECT_TRUE(*synthesiser != nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(PendingSynthesiser, CallsBackAtOnceWhenTheSynthesiserIsAlreadyIn) {
  PendingSynthesiser pending([]() -> SynthesiserResult { return make_fake_synthesiser(); });
  ASSERT_TRUE(pending.take().has_value());  // waits until it is in
  int calls = 0;
  pending.when_ready([&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST(PendingSynthesiser, HandsOverTheFactorysErrorOnce) {
  PendingSynthesiser pending([]() -> SynthesiserResult { return std::unexpected(SpeechError{"Service(\"down\")"}); });
  auto first = pending.take();
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error().debug, "Service(\"down\")");
  auto second = pending.take();
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().debug, "the synthesiser was already taken");
}

}  // namespace
}  // namespace quillora

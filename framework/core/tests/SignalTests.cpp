#include "framework/core/Signal.h"

#include "framework/core/Library.h"
#include "framework/core/tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace Vantor {
namespace {

using Testing::CountingAllocator;
using Listener = SignalListener<int>;

// Read during dynamic initialisation, before any test code runs.
Listener* const gNullListenerAtStartUp = Detail::NullInstance<Listener>::instance;

// Makes a counting allocator the standard allocator for one scope, so a test
// sees every block a notification takes.
class StandardAllocatorSwap {
 public:
  StandardAllocatorSwap() {
    Detail::GetGlobalAllocator();
    mPrevious = std::exchange(Detail::kStandardAllocator, &allocator);
  }
  ~StandardAllocatorSwap() { Detail::kStandardAllocator = mPrevious; }

  CountingAllocator allocator;

 private:
  Detail::Allocator* mPrevious;
};

FnOfType<void(int)> Record(std::string& log, char name) {
  return [&log, name](int value) { log += name + std::to_string(value); };
}

TEST(Signal, ListenersAreCalledInTheOrderTheyConnected) {
  Signal<int> signal;
  std::string log;
  Listener a(signal, Record(log, 'A'));
  Listener b(signal, Record(log, 'B'));
  Listener c(signal, Record(log, 'C'));
  signal.Notify(1);
  EXPECT_EQ(log, "A1B1C1");
}

TEST(Signal, ListenerDestroyedDuringNotificationIsSkipped) {
  Signal<int> signal;
  std::string log;
  std::optional<Listener> b;
  Listener a(signal, [&](int) {
    log += 'A';
    b.reset();
  });
  b.emplace(signal, Record(log, 'B'));
  Listener c(signal, Record(log, 'C'));
  signal.Notify(2);
  EXPECT_EQ(log, "AC2");
}

TEST(Signal, ListenerDisconnectedOrMovedDuringNotificationIsSkipped) {
  Signal<int> signal, other;
  std::string log;
  Listener b(signal, Record(log, 'B'));
  Listener c(signal, Record(log, 'C'));
  Listener a(signal, [&](int) {
    signal.Remove(b);
    other.Add(c);
  });
  b.SetIndex(5);
  c.SetIndex(5);
  signal.Notify(3);
  EXPECT_EQ(log, "");
  other.Notify(4);
  EXPECT_EQ(log, "C4");
}

TEST(Signal, ListenerConnectedDuringNotificationIsCalledFromTheNextOne) {
  Signal<int> signal;
  std::string log;
  std::optional<Listener> late;
  Listener a(signal, [&](int value) {
    log += 'A' + std::to_string(value);
    if (!late) late.emplace(signal, Record(log, 'L'));
  });
  signal.Notify(1);
  EXPECT_EQ(log, "A1");
  signal.Notify(2);
  EXPECT_EQ(log, "A1A2L2");
}

TEST(Signal, NotifyingWithoutListenersAllocatesNothing) {
  Signal<int> signal;
  StandardAllocatorSwap swap;
  signal.Notify(1);
  EXPECT_EQ(swap.allocator.allocations, 0u);
}

TEST(Signal, NotifyingTakesNoBlockWhateverTheListenersDo) {
  // Each notification used to copy the listeners into a block of its own:
  // a heap call on every frame of the desktop clock.
  Signal<int> signal;
  std::string log;
  std::optional<Listener> listeners[40];
  for (std::optional<Listener>& listener : listeners) listener.emplace(signal, [](int) {});
  listeners[3].emplace(signal, [&](int) { listeners[3].reset(); });
  StandardAllocatorSwap swap;
  for (int frame = 0; frame < 100; ++frame) signal.Notify(frame);
  EXPECT_EQ(swap.allocator.GetAllocationCount(), 0u);
}

enum class Act { kDestroy, kDisconnect, kReconnect };

/// What a callback does to the listeners named by victims; its arguments are
/// copies, since the callback may destroy itself, captures and all.
void ActOn(Signal<int>& signal, std::optional<Listener>* listeners, Act act, const char* victims) {
  for (; *victims; ++victims) {
    std::optional<Listener>& listener = listeners[*victims - 'A'];
    if (act == Act::kDestroy) listener.reset();
    if (act == Act::kDisconnect) signal.Remove(listener.value());
    if (act == Act::kReconnect) signal.Add(listener.value());
  }
}

TEST(Signal, ACallbackMayDisconnectItselfOrOthersAndTheRestAreCalledOnceInOrder) {
  // Listeners A to F; the third (C) does something to the listeners named.
  struct Case {
    const char* name;
    Act act;
    const char* victims;
    const char* called;
  };
  const Case cases[] = {
      {"itself", Act::kDestroy, "C", "ABCDEF"},
      {"itself and the next", Act::kDestroy, "CD", "ABCEF"},
      {"the next two", Act::kDestroy, "DE", "ABCF"},
      {"itself and every later one", Act::kDestroy, "CDEF", "ABC"},
      {"earlier ones", Act::kDestroy, "AB", "ABCDEF"},
      {"itself and the next, disconnected", Act::kDisconnect, "CD", "ABCEF"},
      {"itself, connected anew", Act::kReconnect, "C", "ABCDEF"},
      {"itself and the next, connected anew", Act::kReconnect, "CD", "ABCEF"},
  };
  for (const Case& test : cases) {
    Signal<int> signal;
    std::string log;
    std::optional<Listener> listeners[6];
    for (char name = 'A'; name <= 'F'; ++name)
      listeners[name - 'A'].emplace(signal, [&, name](int) {
        log += name;
        if (name == 'C') ActOn(signal, listeners, test.act, test.victims);
      });
    signal.Notify(1);
    EXPECT_EQ(log, test.called) << test.name;
  }
}

TEST(Signal, ANotificationFromACallbackCallsEveryListenerAndTheOuterOneGoesOn) {
  Signal<int> signal;
  std::string log;
  Listener a(signal, Record(log, 'A'));
  Listener b(signal, [&](int value) {
    log += 'B' + std::to_string(value);
    if (value == 1) signal.Notify(2);
  });
  Listener c(signal, Record(log, 'C'));
  signal.Notify(1);
  EXPECT_EQ(log, "A1B1A2B2C2C1");
}

TEST(Signal, ExceptionFromCallbackEndsNotificationAndReachesCaller) {
  Signal<int> signal;
  StandardAllocatorSwap swap;
  std::string log;
  std::optional<Listener> listeners[6];
  for (char name = 'A'; name < 'F'; ++name) listeners[name - 'A'].emplace(signal, Record(log, name));
  listeners[5].emplace(signal, [](int) { throw std::runtime_error("callback failed"); });
  listeners[2]->SetIndex(5);
  EXPECT_THROW(signal.Notify(1), std::runtime_error);
  EXPECT_EQ(log, "A1B1D1E1");
  EXPECT_EQ(swap.allocator.live, 0u);
}

TEST(Signal, WeakReferenceToDeadListenerShowsTheNullListener) {
  Signal<int> signal;
  std::optional<Listener> listener(std::in_place, signal, [](int) {});
  Detail::WeakReference<Listener> weak(*listener);
  listener.reset();
  EXPECT_EQ(weak.Get(), Detail::NullInstance<Listener>::instance);
  EXPECT_EQ(weak->GetList(), nullptr);
  EXPECT_TRUE(signal.IsEmpty());
}

TEST(Signal, NullListenerExistsFromStartUpAndBelongsToNoList) {
  ASSERT_NE(gNullListenerAtStartUp, nullptr);
  EXPECT_EQ(gNullListenerAtStartUp, Detail::NullInstance<Listener>::instance);
  EXPECT_EQ(gNullListenerAtStartUp->GetList(), nullptr);
  EXPECT_FALSE(gNullListenerAtStartUp->IsSet());
}

TEST(Signal, ListenerWithEmptyCallbackIsNotifiedWithoutEffect) {
  Signal<int> signal;
  std::string log;
  Listener empty(signal, Listener::Callback());
  Listener after(signal, Record(log, 'B'));
  EXPECT_FALSE(empty.IsSet());
  EXPECT_NO_THROW(signal.Notify(5));
  EXPECT_EQ(log, "B5");
}

TEST(Signal, DestroyingSignalFirstLeavesItsListenersUnconnected) {
  std::optional<Signal<int>> signal(std::in_place);
  std::string log;
  Listener a(*signal, Record(log, 'A'));
  Listener b(*signal, Record(log, 'B'));
  signal.reset();
  EXPECT_EQ(a.GetList(), nullptr);
  EXPECT_EQ(b.GetList(), nullptr);
  EXPECT_EQ(a.GetNext(), nullptr);
  Signal<int> next;
  next.Add(a);
  next.Notify(6);
  EXPECT_EQ(log, "A6");
}

TEST(Signal, PassesReferenceArgumentsThrough) {
  Signal<std::string&, const std::string&> signal;
  SignalListener<std::string&, const std::string&> first(
      signal, [](std::string& text, const std::string& suffix) { text += suffix; });
  SignalListener<std::string&, const std::string&> second(signal,
                                                          [](std::string& text, const std::string&) { text += "!"; });
  std::string text = "a";
  signal.Notify(text, "b");
  EXPECT_EQ(text, "ab!");
}

}  // namespace
}  // namespace Vantor

/*
 * Checks how a script that never ends is stopped: by its time budget, by a stop request, by a
 * pending quit or by running out of stack. The tests run a hand-written loop that calls a native
 * tick on each turn, so the tick count tells how far a run got before it was stopped. The
 * real-time tests also count heap calls, framework calls and mutex locks during the run, and ask
 * for the error only after counting has ended, since making it is put off until then.
 */
#include "framework/script/Budget.h"
#include "framework/script/Error.h"
#include "framework/script/tests/Machine.h"
#include "framework/system/Quit.h"
#include "framework/testing/AudioThreadCounter.h"

#include <atomic>
#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

// Turns of the endless loop, one tick each. The loop reaches Tick by address and passes no test
// state, hence a global.
std::atomic<unsigned int> gTicks{0};
void Tick(Detail::ValueStack&) { gTicks.fetch_add(1, std::memory_order_relaxed); }

// How often a run asked whether a quit is pending.
std::atomic<unsigned int> gQuitLooks{0};
// Replaces the system's query and answers yes from the first look on.
bool QuitIsPending() noexcept {
  gQuitLooks.fetch_add(1, std::memory_order_relaxed);
  return true;
}

/// The line of the loop's backward jump, where a stop lands.
constexpr unsigned short kLoopLine = 7;

// Fixture for hand-written endless code, with helpers that read the resulting error back as text
// or as a number.
class BudgetTest : public Machine {
 protected:
  // The count is global and googletest makes a new fixture for each test, so it is cleared here.
  BudgetTest() { gTicks = 0; }

  /// A loop that never ends: a tick, then back to the marker.
  static std::vector<Instruction> Endless() {
    // The jump goes to instruction 0, the marker. It alone is given kLoopLine, so an error with
    // that line shows that the stop landed on the jump.
    return {Make(O::Marker), Naming(O::CallExternalFast, reinterpret_cast<const void*>(&Tick)),
            Make(O::Jump, 0, 0, kLoopLine)};
  }
  /// Spin(): the endless loop as a function, for calls from native code.
  Detail::ScriptFunction& Spin() {
    Detail::ScriptFunction& spin = Function("Spin", mRegistry->GetVoid(), {});
    // The main code is empty: Run ends at once, and the loop starts only when a test calls Spin
    // through DoCall.
    SetMain({});
    SetCode(spin.code, Endless());
    return spin;
  }

  static std::string Message(Context& context) {
    Object* error = context.GetError();
    // A missing error gives a text that Milliseconds turns into -1, so the time expectations fail
    // instead of reading through null.
    if (!error || !error->IsA<Error>()) return "no error";
    return static_cast<const Error&>(*error).GetMessage().GetData();
  }
  /// The N of "stopped after N ms", or -1 for another message.
  static long Milliseconds(const std::string& message) {
    const std::string start = kStoppedAfter;
    // After the start there must be at least four characters, one digit and the three of " ms";
    // std::stol throws when it finds no number.
    if (message.compare(0, start.size(), start) != 0 || message.size() < start.size() + 4) return -1;
    if (message.compare(message.size() - 3, 3, " ms") != 0) return -1;
    return std::stol(message.substr(start.size(), message.size() - start.size() - 3));
  }
};

TEST_F(BudgetTest, ARunOverItsBudgetAbortsAtTheLoopWithTheMillisecondsItRan) {
  SetMain(Endless());
  Detail::ContextImpl& context = NewContext();
  context.SetBudget(30);
  context.Run();
  EXPECT_FALSE(context.IsValid());
  const std::string message = Message(context);
  EXPECT_GE(Milliseconds(message), 30) << message;
  EXPECT_EQ(static_cast<const Error&>(*context.GetError()).GetSource().line, kLoopLine);
  // Spent time alone does not stop a run: kMinChecks checks, each kPollsPerCheck polls apart, must
  // have passed as well. With one tick a turn, their product is the least count.
  EXPECT_GE(gTicks.load(), kMinChecks * kPollsPerCheck) << "a descheduled run is not stopped before its checks";
}

TEST_F(BudgetTest, ACallFromNativeCodeOverItsBudgetAbortsAndLaterCallsAreRefused) {
  Detail::ScriptFunction& spin = Spin();
  Detail::ContextImpl& context = NewContext();
  context.SetBudget(20);
  context.Run();
  ASSERT_TRUE(context.IsValid()) << "the main code polls nothing and ends";
  EXPECT_FALSE(context.DoCall(spin));
  EXPECT_GE(Milliseconds(Message(context)), 20) << Message(context);
  const unsigned int ticks = gTicks.load();
  EXPECT_FALSE(context.DoCall(spin));
  // The second call fails before its first instruction, so the tick count does not move.
  EXPECT_EQ(gTicks.load(), ticks) << "an aborted context runs nothing more";
  EXPECT_EQ(context.GetStack().GetSize(), kBase);
}

TEST_F(BudgetTest, WithoutABudgetOnlyAStopRequestEndsTheLoop) {
  SetMain(Endless());
  Detail::ContextImpl& context = NewContext();
  // Asked for before the run begins. If Run cleared the request at its start, this loop would
  // never end.
  context.RequestStop();
  context.Run();
  EXPECT_EQ(Message(context), "stopped") << "a request names no time";
}

TEST_F(BudgetTest, AQuitAskedForStopsAMainThreadRunAtItsFirstCheckButNotARealTimeOne) {
  struct Case {
    const char* name;
    bool realTime;
    double budget;
  };
  const Case cases[] = {
      // A budget the test would never see spent: the quit alone ends the run.
      {"main thread", false, 1e9},
      // The audio thread makes no system call: its budget ends the run.
      {"real time", true, 20},
  };
  // The hook is global to the process, so the earlier one is kept and put back after the loop.
  const System::QuitPendingFunction saved = System::gQuitPendingFunction.exchange(&QuitIsPending);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases run inside one test, so the constructor's reset does not separate them.
    gTicks = 0;
    gQuitLooks = 0;
    SetMain(Endless());
    Detail::ContextImpl& context = NewContext();
    context.SetRealTime(c.realTime);
    context.SetBudget(c.budget);
    context.Run();
    // The quit can end the main thread's run within its first millisecond, so 0 is accepted there;
    // the real-time run has to use up its 20.
    EXPECT_GE(Milliseconds(Message(context)), c.realTime ? 20 : 0) << Message(context);
    if (c.realTime) {
      EXPECT_EQ(gQuitLooks.load(), 0u);
    } else {
      EXPECT_EQ(gQuitLooks.load(), 1u);
      // Exactly one check's worth of turns: a quit does not wait for the kMinChecks that a spent
      // budget needs.
      EXPECT_EQ(gTicks.load(), kPollsPerCheck) << "stopped at the first check";
    }
  }
  System::gQuitPendingFunction = saved;
}

TEST_F(BudgetTest, ARealTimeStopMakesNoHeapCallTakesNoLockAndLeavesItsErrorForLater) {
  SetMain(Endless());
  Detail::ContextImpl& context = NewContext();
  context.SetRealTime(true);
  context.SetBudget(10);
  const LogCapture log;
  // Started after the code, the context and the log capture exist, so only Run is counted.
  Vantor::Testing::AudioThreadCounter counter;
  context.Run();
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_FALSE(context.IsValid());
  EXPECT_FALSE(LogCapture::Has("2 main.txt aborted")) << "nothing is logged on the audio thread";
  // Asked on another thread, after the run.
  EXPECT_GE(Milliseconds(Message(context)), 10) << Message(context);
  EXPECT_EQ(static_cast<const Error&>(*context.GetError()).GetSource().line, kLoopLine);
  // The error has been asked for twice by now, but the abort is logged once, when the error is
  // first made.
  EXPECT_EQ(LogCapture::Count("2 main.txt aborted"), 1u);
}

TEST_F(BudgetTest, ARealTimeStackOverflowMakesNoHeapCallAndKeepsTheGlobalsForTheOwner) {
  // The main code keeps a Counted in the global slot; Deep() calls itself for ever.
  Detail::ScriptFunction& deep = Function("Deep", mRegistry->GetVoid(), {});
  struct Case {
    const char* holder;
    std::vector<Instruction> deep;
  };
  const Case cases[] = {
      {"the global", {Naming(O::CallFn, &deep), Naming(O::optimisationReturnVoid, &deep)}},
      // Deep() pushes the global's Counted and clears the global, so that
      // the stack holds its last count, before it calls itself.
      {"the first frame's push",
       {Make(O::PushGlobalObject, 0, kCountedSlot), Make(O::intrinsicNullObject, 0, mCountedType->index),
        Make(O::AssignGlobalObject, 0, kCountedSlot), Naming(O::CallFn, &deep), Make(O::DiscardObject),
        Naming(O::optimisationReturnVoid, &deep)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    SetMain({Naming(O::intrinsicNewObject, mCountedType), Make(O::AssignGlobalObject, 0, kCountedSlot)});
    SetCode(deep.code, c.deep);
    // The stack map tells an abort which stack positions hold references; the second case depends
    // on it, as its Counted is then held by the stack alone.
    mExecutable->MapStacks();
    const int before = Counted::alive;
    Detail::ContextImpl& context = NewContext();
    context.Run();
    ASSERT_TRUE(context.IsValid());
    // Set only now, because the main code creates an object and therefore uses the heap.
    context.SetRealTime(true);
    Vantor::Testing::AudioThreadCounter counter;
    EXPECT_FALSE(context.DoCall(deep));
    counter.Stop();
    EXPECT_EQ(counter.GetHeapCalls(), 0u);
    EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
    EXPECT_EQ(counter.GetMutexLocks(), 0u);
    EXPECT_EQ(Message(context), "stack overflow");
    // Releasing the last count during the abort would free the object on the audio thread, so it
    // stays alive until the context is destroyed.
    EXPECT_EQ(Counted::alive, before + 2) << "the null Counted and the one " << c.holder << " holds";
    mContext = Reference<Context>();
    EXPECT_EQ(Counted::alive, before) << "both go with the context";
  }
}

}  // namespace
}  // namespace Vantor::VM::Testing

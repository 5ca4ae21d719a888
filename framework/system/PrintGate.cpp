/*
 * Rate-limits printed lines with an allowance: a line either spends one unit and is printed, or
 * joins a held count and a small ring of recent lines. Take and Poll both say a count that is due,
 * and Flush forces it out. One lock covers the counts, times and ring, while the limited flag and
 * the echo are atomic so that the unlimited path needs no lock.
 */
#include "framework/system/PrintGate.h"

#include "framework/system/DebugPrint.h"
#include "framework/system/primitives/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Vantor::Debug {

void PrintGate::SetLimited(bool limited, Clock clock) noexcept {
  const std::lock_guard lock(mLock);
  if (clock) mClock = clock;
  mHeld = 0;
  mKeptCount = 0;
  mLimited.store(limited, std::memory_order_relaxed);
  mAllowance = kPerSecond;
  mAllowanceTime = mClock();
}

void PrintGate::Take(Namespace& space, CStringView line) {
  // Unlimited, lines of several threads need not wait for each other.
  if (!mLimited.load(std::memory_order_relaxed)) return Say(space, line, mEcho.load(std::memory_order_acquire));
  // The echo runs under this non-recursive lock, so it must not call back into the gate.
  const std::lock_guard lock(mLock);
  mSpace = &space;
  const double now = mClock();
  // A line that passes comes after the count of the lines held before it.
  SayHeld(now);
  Refill(now);
  if (mAllowance >= 1) {
    mAllowance -= 1;
    // The kept lines are older than this one: only their count is said.
    mKeptCount = 0;
    return Say(line);
  }
  // The second runs from the first held line, so a new flood's count is not said at once.
  if (mHeld == 0) mCountTime = now;
  ++mHeld;
  mLastHeldTime = now;
  Keep(line);
}

void PrintGate::Poll() {
  if (!mLimited.load(std::memory_order_relaxed)) return;
  const std::lock_guard lock(mLock);
  SayHeld(mClock());
}

void PrintGate::Refill(double now) noexcept {
  // Fractions carry over and 20 is the ceiling: 250 ms adds 5 lines.
  mAllowance = std::min(kPerSecond, mAllowance + (now - mAllowanceTime) * kPerSecond / kSecond);
  mAllowanceTime = now;
}

void PrintGate::Keep(CStringView line) noexcept {
  // In a full ring this slot is the oldest entry, so the start then moves on by one.
  RingEntry& entry = mKept[(mKeptFirst + mKeptCount) % kKept];
  entry.length = static_cast<unsigned char>(std::min(line.GetSize(), RingEntry::kTextSize));
  std::memcpy(entry.text, line.GetData(), entry.length);
  if (mKeptCount < kKept)
    ++mKeptCount;
  else
    mKeptFirst = (mKeptFirst + 1) % kKept;
}

void PrintGate::Flush() {
  const std::lock_guard lock(mLock);
  if (mHeld != 0) SayHeld(mClock(), true);
}

void PrintGate::SayHeld(double now) {
  if (mHeld != 0 && now - mCountTime >= kSecond) SayHeld(now, now - mLastHeldTime >= kSecond);
}

void PrintGate::SayHeld(double now, bool over) {
  // With a full allowance, 35 lines at one moment pass 20 and hold 15; 10 are kept, so the count
  // says 5.
  const unsigned long long counted = mHeld - mKeptCount;
  if (counted != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%llu more printed %s of scripts not shown", counted,
                  counted == 1 ? "line" : "lines");
    Say(CStringView(text, static_cast<unsigned int>(std::strlen(text))));
  }
  mCountTime = now;
  // While the flood goes on the kept lines wait, the newest of it.
  mHeld = mKeptCount;
  if (!over) return;
  for (unsigned int i = 0; i < mKeptCount; ++i) Say(mKept[(mKeptFirst + i) % kKept].GetText());
  mHeld = 0;
  mKeptFirst = 0;
  mKeptCount = 0;
}

void PrintGate::Say(CStringView line) const { Say(*mSpace, line, mEcho.load(std::memory_order_acquire)); }

void PrintGate::Say(Namespace& space, CStringView line, Echo echo) {
  Detail::Print(space, kLogTrace, line);
  if (echo) echo(line);
}

PrintGate& GetScriptPrintGate() noexcept {
  static PrintGate gate(&System::GetHighResTime);
  return gate;
}

}  // namespace Vantor::Debug

#pragma once

#include "framework/core/ArrayView.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/DebugNamespace.h"

#include <atomic>
#include <mutex>

namespace Vantor::Debug {

/// Keeps a flood of printed lines from hiding everything else while
/// every line stays accounted for. Hand each line to Take instead of
/// printing it, and call Poll from a regular tick:
///
/// - lines pass at once while the allowance lasts: kPerSecond a second, and
///   kPerSecond at once after a quiet spell, so a burst shows its first lines;
/// - the others are counted, and the newest kKept of them since the last
///   line that passed are kept;
/// - at most once a second the count is said in one line, "N more printed
///   lines of scripts not shown";
/// - a second after the last held line (the flood is over) the kept lines
///   follow their count, so the lines after a loop are seen.
///
/// What passes goes to the output of the namespace it was taken for, and the
/// count to that of the last line taken; each line said also goes at once to
/// the echo, when one is set, on the thread that says it. While not
/// limited (the default) every line passes and Poll does nothing. Any thread.
class PrintGate {
 public:
  /// Milliseconds of a steady clock.
  using Clock = double (*)() noexcept;
  /// Where each line said goes as it is said: the terminal's, which would
  /// otherwise see a handler's lines only at its next tick, after the handler.
  using Echo = void (*)(CStringView line);

  static constexpr double kPerSecond = 20;
  static constexpr unsigned int kKept = 10;
  static constexpr double kSecond = 1000;

  explicit PrintGate(Clock clock) noexcept : mClock(clock) {}

  /// Limits from now on, with the whole allowance; a test limits on its own clock.
  void SetLimited(bool limited, Clock clock = nullptr) noexcept;
  /// Sets the echo; null, none.
  void SetEcho(Echo echo) noexcept { mEcho.store(echo, std::memory_order_release); }
  void Take(Namespace& space, CStringView line);
  void Poll();
  /// Says the held lines' count and the kept lines now, as the program ends.
  void Flush();

 private:
  void Refill(double now) noexcept;
  void Keep(CStringView line) noexcept;
  /// Says the count once a second has passed since the last.
  void SayHeld(double now);
  /// Says the count, and the kept lines when the flood is over.
  void SayHeld(double now, bool over);
  void Say(CStringView line) const;
  static void Say(Namespace& space, CStringView line, Echo echo);

  Namespace* mSpace = nullptr;
  Clock mClock;
  std::mutex mLock;
  std::atomic<bool> mLimited{false};
  std::atomic<Echo> mEcho{nullptr};
  double mAllowance = kPerSecond;
  double mAllowanceTime = 0;
  /// Lines taken and not said, the kept ones included.
  unsigned long long mHeld = 0;
  /// When the count was said last, or the first held line since.
  double mCountTime = 0;
  double mLastHeldTime = 0;
  /// The newest held lines since the last that passed, oldest at mKeptFirst.
  RingEntry mKept[kKept] = {};
  unsigned int mKeptFirst = 0;
  unsigned int mKeptCount = 0;
};

/// The gate of the scripts' printed lines, not limited until
/// the application limits it for its terminal and console.
PrintGate& GetScriptPrintGate() noexcept;

}  // namespace Vantor::Debug

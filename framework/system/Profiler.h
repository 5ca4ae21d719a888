#pragma once

#include "framework/core/List.h"
#include "framework/core/State.h"
#include "framework/system/DebugNamespace.h"

// Named timing statistics that the in-application IDE shows. The owner of a
// record times its code with a Profiler::Scope (or reads
// Debug::Detail::GetHighResTime itself and calls Record).

namespace Vantor::Debug {

namespace Detail {

/// The profiling clock, milliseconds: 0 until the debug library is enabled
/// and the platform's high-resolution clock while it lives, so timing costs
/// nothing measurable before then. Switched by the library on the main thread.
extern double (*GetHighResTime)() noexcept;

/// The clock bound while the library does not live.
double GetZeroTime() noexcept;

}  // namespace Detail

/// Timing statistics of one code path, linked into its namespace's profiler
/// list for its whole life. Record is called by one thread at a time (the
/// code that owns the record); it takes no lock and allocates nothing, so the
/// audio thread may record.
class Profiler : public Item<Profiler, ListPolicy<false, true>>, public State {
  VANTOR_OBJECT_CLASS(Profiler, Object, "Debug::Profiler")
 public:
  static constexpr unsigned int kMaxNameSize = 128;
  static constexpr double kShortestStart = 4294967295.0;
  static constexpr double kLongestStart = -4294967295.0;

  /// Times a scope: reads the profiling clock now and records the elapsed
  /// time when it ends.
  class Scope {
   public:
    explicit Scope(Profiler& profiler) noexcept : mProfiler(profiler), mStart(ReadClock()) {}
    ~Scope() { mProfiler.Record(ReadClock() - mStart); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    static double ReadClock() noexcept { return __atomic_load_n(&Detail::GetHighResTime, __ATOMIC_RELAXED)(); }

    Profiler& mProfiler;
    double mStart;
  };

  /// The name is copied, cut to 128 bytes; decimals are those the viewer
  /// shows the times with.
  Profiler(Namespace& space, CStringView name, unsigned int decimals) noexcept;
  ~Profiler() override;

  /// Adds one measurement of duration milliseconds (audio thread).
  void Record(double duration) noexcept;
  /// Starts the statistics over, as the viewer does on request.
  void Reset() noexcept;

  Namespace& GetNamespace() const noexcept { return mNamespace; }
  CStringView GetName() const noexcept { return {mName, mNameSize}; }
  unsigned int GetDecimals() const noexcept { return mDecimals; }
  unsigned int GetCount() const noexcept { return mCount; }
  double GetShortest() const noexcept { return mShortest; }
  double GetLongest() const noexcept { return mLongest; }
  double GetLast() const noexcept { return mLast; }
  double GetTotal() const noexcept { return mTotal; }
  /// total / count, 0 before the first measurement.
  double GetAverage() const noexcept { return mCount ? mTotal / mCount : 0.0; }
  unsigned char GetStateIndex() const noexcept { return mStateIndex; }
  /// The viewer's display state (0 plain).
  void SetStateIndex(unsigned char index) noexcept { mStateIndex = index; }

 private:
  void CountChange() noexcept;

  Namespace& mNamespace;
  char mName[kMaxNameSize];
  unsigned char mNameSize;
  unsigned int mDecimals;
  unsigned int mCount = 0;
  double mShortest = kShortestStart;
  double mLongest = kLongestStart;
  double mLast = 0.0;
  double mTotal = 0.0;
  unsigned char mStateIndex = 0;
};

}  // namespace Vantor::Debug

#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "framework/core/StaticItem.h"
#include "framework/system/primitives/Atomic.h"

// The channels of the debug log. Every component declares one static
// namespace and prints to it (Debug::Detail::Print); the debug library decides
// where that text goes. Until the library is enabled every namespace is bound
// to a routine that does nothing.

namespace Vantor::Debug {

class Profiler;

/// 8-bit code handed along with each message and kept in the memory ring only.
using LogType = unsigned char;
inline constexpr LogType kLogTrace = 0;
/// Failures and legacy paths.
inline constexpr LogType kLogFailure = 1;
inline constexpr LogType kLogDeprecated = 2;

/// Output mask bits, of a namespace and of the library.
inline constexpr unsigned char kRingOutput = 1;
inline constexpr unsigned char kConsoleOutput = 2;
inline constexpr unsigned char kFileOutput = 4;
inline constexpr unsigned char kAllOutputs = 255;

/// Where a namespace's messages go: gets the namespace's key, the log type and
/// the text (a view, not terminated). Safe to call from any thread.
using OutputRoutine = void (*)(Key32 key, LogType type, CStringView text);

/// A named log channel with its profilers. Construct it statically with a
/// literal name; namespaces form one list in construction order, which the
/// debug library walks to bind their outputs.
class Namespace : public Vantor::Detail::StaticItem<Namespace> {
 public:
  using ProfilerList = List<Profiler, ListPolicy<false, true>>;

  /// The name must live as long as the namespace (a literal); the mask
  /// selects the outputs this namespace allows (kRingOutput...).
  Namespace(CStringView name, unsigned char mask) noexcept;
  ~Namespace();

  Key32 GetKey() const noexcept { return mKey; }
  CStringView GetName() const noexcept { return mName; }
  unsigned char GetMask() const noexcept { return mMask; }

  /// The routine messages are handed to; rebound by the library on the main
  /// thread while other threads print.
  OutputRoutine GetOutput() const noexcept { return __atomic_load_n(&mOutput, __ATOMIC_ACQUIRE); }
  void SetOutput(OutputRoutine output) noexcept { __atomic_store_n(&mOutput, output, __ATOMIC_RELEASE); }

  /// The profilers of the namespace, newest first.
  ProfilerList& GetProfilers() noexcept { return mProfilers; }
  /// Moves whenever one of its profilers is created, destroyed or records.
  unsigned int GetChangeCount() const noexcept { return System::AtomicLoad(mChanges); }
  void CountChange() noexcept { System::AtomicIncrement(mChanges); }

  /// The routine that does nothing, bound until the library is enabled.
  static void Discard(Key32, LogType, CStringView) noexcept {}

 private:
  ProfilerList mProfilers;
  /// Profilers on different threads (GUI, audio network) count here at once.
  volatile unsigned int mChanges = 0;
  Key32 mKey;
  CStringView mName;
  unsigned char mMask;
  OutputRoutine mOutput = &Discard;
};

}  // namespace Vantor::Debug

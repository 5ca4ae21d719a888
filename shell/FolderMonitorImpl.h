#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/system/Task.h"
#include "shell/Clock.h"
#include "shell/FolderMonitor.h"

#include <atomic>
#include <cstdint>

namespace ORV {

/// The working folder monitor that FolderMonitor::Create makes. A walk task
/// reduces the folder to its checksum (FolderMonitor.h); the first main-timer
/// tick that finds a successful walk ended compares its result, once, with
/// the accepted checksum, and a tick starts the next walk once the period
/// has passed since the last one started. Walks never overlap: a slow one
/// delays the next.
///
/// The walk reads the path and the run flag and writes the computed
/// checksum, which the main thread reads only on ticks that find the walk
/// ended. Its walks and tick handlers are public for tests and benchmarks.
class FolderMonitorImpl final : public FolderMonitor {
  VANTOR_OBJECT_CLASS(FolderMonitorImpl, FolderMonitor, "ORV::FolderMonitorImpl")
 public:

  using Walk = void (*)(FolderMonitorImpl& monitor);

  static constexpr unsigned short kPeriod = 63;
  static constexpr unsigned short kShortPeriod = 31;

  /// Starts the first walk and the clock; see FolderMonitor::Create.
  FolderMonitorImpl(Vantor::WStringView path, bool recursive, const Callback& callback, std::uint64_t initialChecksum,
                    bool shortPeriod);
  /// Stops the clock and the walk; returns once every folder level of a
  /// running walk has read one more entry.
  ~FolderMonitorImpl() override;

  FolderMonitorImpl(const FolderMonitorImpl&) = delete;
  FolderMonitorImpl& operator=(const FolderMonitorImpl&) = delete;

  void SetChecksum(std::uint64_t value) override { mChecksum.store(value, std::memory_order_relaxed); }
  std::uint64_t GetChecksum() const override { return mChecksum.load(std::memory_order_relaxed); }
  /// The tick count wraps to 0 on the next tick, so a full period passes again.
  void Refresh() override { mTicks = 0xFFFF; }

  const Vantor::WString& GetPath() const noexcept { return mPath; }
  bool IsWalking() const { return mTask->IsBusy(); }
  /// Ticks since the current walk started; 0 on the tick that started it.
  unsigned short GetTickCount() const noexcept { return mTicks; }

  /// A whole walk on the calling thread: sets the computed checksum (the
  /// recursive walk only when every file's time could be read).
  template <bool kRecursive>
  static void OnBackground(FolderMonitorImpl& monitor);
  /// Adds folder (ending in "/") and everything below it to calculator.
  static void ParseFolder(const FolderMonitorImpl& monitor, ChecksumCalculator& calculator,
                          Vantor::WStringView folder);
  /// The clock's function: kFirst adopts the first walk's result without a
  /// call back.
  template <bool kFirst>
  static void OnForeground(void* monitor);

  /// The last successful walk's result; the initial checksum until then.
  std::uint64_t GetComputedChecksum() const noexcept { return mComputed.load(std::memory_order_relaxed); }

 private:
  void StartWalk();
  /// Sets the computed checksum of a successful walk (walk task).
  void SetComputed(std::uint64_t checksum) noexcept;
  bool IsRunning() const noexcept { return mRunFlag.load(std::memory_order_relaxed) != 0; }

  Vantor::WString mPath;
  Walk mWalk;
  Callback mCallback;
  // A rescan's worker sets it while the main thread compares it.
  std::atomic<std::uint64_t> mChecksum;
  Clock mClock;
  unsigned short mTicks = 0;
  unsigned short mPeriod;
  std::atomic<unsigned char> mRunFlag{1};
  std::atomic<std::uint64_t> mComputed;
  /// A successful walk's result is waiting to be compared. Each is compared
  /// once: an owner's SetChecksum after a change used to be put back to the
  /// last walk's result at the next tick, with one more call back.
  std::atomic<bool> mFresh{false};
  Vantor::Reference<Vantor::System::Task> mTask;
};

template <>
void FolderMonitorImpl::OnBackground<false>(FolderMonitorImpl& monitor);
template <>
void FolderMonitorImpl::OnBackground<true>(FolderMonitorImpl& monitor);

}  // namespace ORV

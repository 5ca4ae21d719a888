/*
 * Reduces a folder to a checksum on a worker and compares that number on the main thread.
 * StartWalk runs the walk chosen at construction, SetComputed publishes its sum together with a
 * flag, and OnForeground, called by the clock, picks both up once the task has ended. The flag's
 * memory order and the order of the start and stop steps matter for that handover.
 */
#include "shell/FolderMonitorImpl.h"

#include "framework/core/Allocator.h"
#include "framework/core/file/Path.h"
#include "framework/system/Directory.h"
#include "framework/system/Files.h"

namespace ORV {

using Vantor::Reference;
using Vantor::WString;
using Vantor::WStringView;
namespace System = Vantor::System;

namespace {

constexpr std::uint64_t kFactor = 32;
constexpr std::uint64_t kStart = 5381;

}  // namespace

Reference<FolderMonitor> FolderMonitor::Create(WStringView path, bool recursive, const Callback& callback,
                                               std::uint64_t initialChecksum, bool shortPeriod) {
  return Reference<FolderMonitor>(new (Vantor::Heap{})
                                      FolderMonitorImpl(path, recursive, callback, initialChecksum, shortPeriod));
}

std::uint64_t FolderMonitor::HashName(WStringView name) noexcept {
  std::uint64_t hash = kStart;
  // One entry named "a" (97) hashes to 5381 * 33 + 97 = 177670 and adds 177670 * 32 = 5685440 to a
  // sum.
  for (const wchar_t c : name) hash = hash * 33 + static_cast<std::uint64_t>(static_cast<std::int64_t>(c));
  return hash;
}

FolderMonitorImpl::FolderMonitorImpl(WStringView path, bool recursive, const Callback& callback,
                                     std::uint64_t initialChecksum, bool shortPeriod)
    : mPath(Vantor::File::CorrectDirectory(path)),
      mWalk(recursive ? &OnBackground<true> : &OnBackground<false>),
      mCallback(callback),
      mChecksum(initialChecksum),
      mPeriod(shortPeriod ? kShortPeriod : kPeriod),
      // Until a walk succeeds nothing differs from what the owner knew.
      mComputed(initialChecksum) {
  // The walk starts before the clock, because the tick handler asks mTask whether it is busy. Both
  // start in the body, when all members are initialised.
  StartWalk();
  mClock.Start_(this, initialChecksum == 0 ? &OnForeground<true> : &OnForeground<false>);
}

FolderMonitorImpl::~FolderMonitorImpl() {
  // The clock stops first, so no later tick starts another walk; the flag must fall before the
  // task is released, or the wait below would last for the whole walk.
  mClock.Stop();
  mRunFlag.store(0, std::memory_order_relaxed);
  // Releasing the last reference waits for the walk, which stops soon.
  mTask = nullptr;
}

void FolderMonitorImpl::SetComputed(std::uint64_t checksum) noexcept {
  mComputed.store(checksum, std::memory_order_relaxed);
  // The flag is stored after the sum, with release order: a tick whose acquiring exchange sees
  // true also sees this sum.
  mFresh.store(true, std::memory_order_release);
}

void FolderMonitorImpl::StartWalk() {
  mTask = System::Task::Create([this](const System::Task::RunFlagStruct&) { mWalk(*this); }, System::kPriorityLow);
}

template <>
void FolderMonitorImpl::OnBackground<false>(FolderMonitorImpl& monitor) {
  std::uint64_t sum = kStart;
  Reference<System::Directory> listing = System::Directory::Create(monitor.mPath, false);
  bool isFolder = false;
  WString name;
  while (monitor.IsRunning() && listing->GetNext(isFolder, name)) sum += HashName(name) * kFactor;
  monitor.SetComputed(sum - kStart);
}

template <>
void FolderMonitorImpl::OnBackground<true>(FolderMonitorImpl& monitor) {
  ChecksumCalculator calculator;
  ParseFolder(monitor, calculator, monitor.mPath);
  // A file that vanished mid-walk spoils the sum; the next walk tries again.
  if (calculator.ok) monitor.SetComputed(calculator.sum - kStart);
}

void FolderMonitorImpl::ParseFolder(const FolderMonitorImpl& monitor, ChecksumCalculator& calculator,
                                    WStringView folder) {
  Reference<System::Directory> listing = System::Directory::Create(folder, false);
  bool isFolder = false;
  WString name;
  WString path;
  while (monitor.IsRunning() && listing->GetNext(isFolder, name)) {
    calculator.sum += HashName(name) * kFactor;
    path = folder;
    path.Append(name.GetView());
    if (isFolder) {
      path.Append(L'/');
      ParseFolder(monitor, calculator, path);
      continue;
    }
    std::uint64_t time = 0;
    // The walk goes on after a failure, but OnBackground<true> then drops the whole sum, and the
    // accepted checksum stays.
    if (!System::GetFileTime(path, time)) calculator.ok = false;
    calculator.sum += time * kFactor;
  }
}

template <bool kFirst>
void FolderMonitorImpl::OnForeground(void* context) {
  FolderMonitorImpl& monitor = *static_cast<FolderMonitorImpl*>(context);
  ++monitor.mTicks;
  // Ticks still count here, so after a walk longer than the period the first tick that finds it
  // ended starts the next one.
  if (monitor.IsWalking()) return;
  // The callback may release the owner's reference; this tick still needs the monitor.
  const Reference<FolderMonitorImpl> hold(monitor);
  const bool fresh = monitor.mFresh.exchange(false, std::memory_order_acquire);
  const std::uint64_t computed = monitor.mComputed.load(std::memory_order_relaxed);
  if constexpr (kFirst) {
    monitor.mChecksum.store(computed, std::memory_order_relaxed);
    monitor.mClock.Start_(&monitor, &OnForeground<false>);
  } else if (fresh && computed != monitor.mChecksum.load(std::memory_order_relaxed)) {
    // Accepted before the call, so the callback reads the new value from GetChecksum, and a
    // SetChecksum it makes is not overwritten here.
    monitor.mChecksum.store(computed, std::memory_order_relaxed);
    monitor.mCallback(monitor.mPath, computed);
  }
  // With mPeriod 63 the test first holds at tick 64; with 31, at tick 32.
  if (monitor.mTicks > monitor.mPeriod) {
    monitor.StartWalk();
    monitor.mTicks = 0;
  }
}

template void FolderMonitorImpl::OnForeground<true>(void*);
template void FolderMonitorImpl::OnForeground<false>(void*);

}  // namespace ORV

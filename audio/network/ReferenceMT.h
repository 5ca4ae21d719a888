#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"

#include <atomic>

namespace DSP {

namespace Detail {

/// The type-independent part of ReferenceMT, over plain objects.
class ReferenceMTCore {
 public:
  ReferenceMTCore(const ReferenceMTCore&) = delete;
  ReferenceMTCore& operator=(const ReferenceMTCore&) = delete;

  /// Objects not yet freed, the current one last.
  unsigned int GetCount() const noexcept { return mList.GetSize(); }
  /// Collects only when no reader is between its read of the current object
  /// and its retain; otherwise a later collect frees what this one leaves.
  void Collect();

 protected:
  explicit ReferenceMTCore(Vantor::Object& initial);
  ~ReferenceMTCore();

  void Publish(Vantor::Object& next);
  Vantor::Object& GetCurrent() const noexcept { return *mCurrent.load(std::memory_order_relaxed); }
  Vantor::Object& GetEntry(unsigned int index) const noexcept { return *mList[index]; }
  Vantor::Object& RetainCurrent() noexcept;

 private:
  /// Each entry holds one retain; the newest is the current object.
  Vantor::Array<Vantor::Object*> mList;
  /// Holds one more retain.
  std::atomic<Vantor::Object*> mCurrent;
  /// Readers that have read mCurrent but not yet retained what they read.
  volatile unsigned int mReaders = 0;
};

}  // namespace Detail

/// Hands reference-counted objects built on the main thread (compiled
/// processors, matrix and voice-effect programs) to the audio thread without
/// a lock. The main thread publishes a new object and collects the old ones;
/// the audio thread retains the current object for one use and releases it.
///
/// An object is freed only by a collect on the main thread, once the
/// hand-over list is its last holder and no reader can still reach it. A
/// reader that has read the current pointer but not yet retained it is
/// counted, and a collect that sees one frees nothing, so an object superseded
/// in that window is never freed under the reader.
template <class T>
class ReferenceMT : public Detail::ReferenceMTCore {
 public:
  /// Holds the current object for one use (audio thread).
  class Retained {
   public:
    explicit Retained(ReferenceMT& references) noexcept : mObject(references.Retain()) {}
    ~Retained() { mObject.Release(); }
    Retained(const Retained&) = delete;
    Retained& operator=(const Retained&) = delete;

    T& operator*() const noexcept { return mObject; }
    T* operator->() const noexcept { return &mObject; }

   private:
    T& mObject;
  };

  explicit ReferenceMT(T& initial) : ReferenceMTCore(initial) {}

  /// Makes next the current object (main thread). The old one stays listed
  /// until a collect finds that only the list holds it.
  void Publish(T& next) { ReferenceMTCore::Publish(next); }

  /// The current object (main thread).
  T& GetCurrent() const noexcept { return static_cast<T&>(ReferenceMTCore::GetCurrent()); }
  /// An object of the hand-over list, oldest first (main thread).
  T& operator[](unsigned int index) const noexcept { return static_cast<T&>(GetEntry(index)); }

  /// Audio thread: the current object, retained for the caller, who releases
  /// it after use. No lock, no allocation.
  T& Retain() noexcept { return static_cast<T&>(RetainCurrent()); }
};

}  // namespace DSP

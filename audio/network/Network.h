#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/PerformanceInfo.h"
#include "audio/network/ReferenceMT.h"
#include "audio/network/Token.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/State.h"
#include "framework/core/Tuple.h"

#include <atomic>
#include <cstdint>

namespace Nodal::Core {

class Module;
class Stream;

/// The network variables of this system; each key is the Key32 of its name.
inline constexpr Vantor::Key32 kBufferSize{"BufferSize"};  ///< integer frames per block
inline constexpr Vantor::Key32 kSampleRate{"SampleRate"};  ///< float Hz
inline constexpr Vantor::Key32 kPPQ{"PPQ"};                ///< integer clock ticks per quarter note
static_assert(kBufferSize.GetValue() == 0x3F0D38FAu && kSampleRate.GetValue() == 0xF1036873u &&
              kPPQ.GetValue() == 0x0B8811D6u);

/// Owns a graph of modules and turns it into a processor the audio thread
/// runs once per block: a flat buffer of one record per active module,
/// upstream first, each with the module's block function, its data and its
/// streams.
///
/// Edits on the main thread only mark modules and the network; the next
/// update (taking or releasing the outermost Lock, Refresh, or the
/// auto-refresh tick) re-parses and recompiles as the marks ask, calls
/// OnConnect on the modules whose streams or marks changed, and publishes the
/// new processor. The owner's audio thread runs it:
///
///   Network::Processors::Retained processor(network.GetProcessors());
///   processor->Process(frames);
///
/// Lock stops callbacks and waits until the audio thread has left its block,
/// so the main thread may then change modules' state safely. Everything but
/// Processor::Process is main-thread only. Modules die before their network.
class Network : public Vantor::Object, public Vantor::State {
  VANTOR_OBJECT_CLASS(Network, Vantor::Object, "Nodal::Core::Network")
 public:

  class Processor;
  class Lock;
  struct Private;

  using Processors = DSP::ReferenceMT<Processor>;
  using CreateFunction = Stream* (*)();
  /// A registered stream class: its record, its create function and the
  /// default stream that every pin of the class without a stream of its own
  /// shares.
  using StreamClass = Vantor::Tuple<const Vantor::ObjectClass*, CreateFunction, Vantor::Reference<Stream>>;

  /// The create function of a stream class: a new T on the standard allocator.
  template <class T>
  struct CreateStream {
    static Stream* Call() { return new (Vantor::Heap{}) T(); }
  };

  /// Dirty flag bits.
  static constexpr std::uint8_t kReparse = 1;
  static constexpr std::uint8_t kRecompile = 2;
  /// Processing flag bits.
  static constexpr std::uint8_t kRunCallbacks = 1;
  static constexpr std::uint8_t kProfiling = 2;
  /// The enabled mask while the lock is not held.
  static constexpr std::uint32_t kAllEnabled = 0xFFFFFFFFu;

  /// Empty, with a first processor (no records) installed; no variables set.
  Network();
  ~Network() override;

  /// Runs the update the dirty flags ask for, then frees superseded
  /// processors the audio thread no longer holds. Never waits: the audio
  /// thread runs the old processor until it picks up the new one.
  void Refresh();
  /// On: Refresh on every tick of the main timer. Off: no more ticks.
  void EnableAutoRefresh(bool on);
  /// Times every module's block function into a profiler kept in the
  /// module's dynamic data. Takes the lock.
  void EnableProfiling(bool on);
  bool ProfilingEnabled() const noexcept { return (mProcessingFlags & kProfiling) != 0; }

  /// Stores the variable and hands it to every stream and module, under the
  /// lock; every module is re-connected, also when the value did not change.
  void SetVariable(Vantor::Key32 key, DSP::Integral32 value);
  /// The stored value, or fallback when the key was never set.
  DSP::Integral32 GetVariable(Vantor::Key32 key, DSP::Integral32 fallback) const;

  /// Calls OnSetMainThread on every new module, every known module, then the
  /// module of every record of every processor not yet freed.
  void SetMainThread();

  /// Registers a stream class; create is called once for the default stream,
  /// which replaces the class's earlier one. Variables are not applied to it.
  void RegisterStream(const Vantor::ObjectClass* streamClass, CreateFunction create);
  template <class T>
  void RegisterStream() {
    RegisterStream(&T::kObjectType, &CreateStream<T>::Call);
  }
  /// The registry entry of a class, or null when it is not registered.
  const StreamClass* FindStreamClass(const Vantor::ObjectClass& streamClass) const noexcept;

  /// Sets dirty flag bits and counts a change.
  void MarkDirty(std::uint8_t bits) noexcept;
  std::uint8_t GetDirtyFlags() const noexcept { return mDirty; }
  unsigned int GetLockCount() const noexcept { return mLockCount; }
  /// The roots of scheduling, in the order they became force active.
  const Vantor::Array<Module*>& GetForceActive() const noexcept { return mForceActive; }

  Processors& GetProcessors() noexcept { return mProcessors; }
  const PerformanceInfo& GetPerformance() const noexcept { return mPerformance; }

 private:
  friend class Module;
  friend class Pin;

  using ModuleList = Token<Module>::TokenList;

  /// Runs the update variant for the current dirty flags.
  void Update();
  /// Calls OnSetVariable of the stream for every variable in key order.
  void ApplyVariables(Stream& stream) const;

  Vantor::Reference<Vantor::Object> mAutoRefresh;
  std::uint8_t mDirty = 0;
  std::uint8_t mProcessingFlags = kRunCallbacks;
  Vantor::Sequence<const Vantor::ObjectClass*, StreamClass> mRegistry;
  Vantor::Sequence<Vantor::Key32, DSP::Integral32, Vantor::StandardCompare, true> mVariables;
  ModuleList mNewModules;
  ModuleList mKnownModules;
  Vantor::Array<Module*> mForceActive;
  /// The modules of the last parse, keyed by depth.
  Vantor::Sequence<std::int32_t, Module*, Vantor::StandardCompare, true> mOrder;
  PerformanceInfo mPerformance;
  unsigned int mLockCount = 0;
  /// Written by the main thread, read by the audio thread every block.
  std::atomic<std::uint32_t> mEnabledMask{kAllEnabled};
  /// Written by the audio thread, polled by the main thread while it locks.
  std::atomic<std::uint32_t> mInBlock{0};
  // Last, so it goes first: freeing processors frees modules, whose
  // destructors still use the lists above.
  Processors mProcessors;
};

/// A compiled schedule for the audio thread. Hold it retained while calling
/// Process (Processors::Retained does both).
class Network::Processor : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Processor, Vantor::Object, "Nodal::Core::Network::Processor")
 public:

  using Entry = void (*)(const Processor& processor, unsigned int frames) noexcept;

  explicit Processor(Entry entry) noexcept : mEntry(entry) {}

  /// Runs one block of frames (audio thread; no lock, no allocation).
  void Process(unsigned int frames) const noexcept { mEntry(*this, frames); }

 private:
  Entry mEntry;
};

/// The network lock: a counted scope. The outermost one updates the network,
/// stops callbacks and waits (in 10 ms steps, logging each) until the audio
/// thread is out of its block, then clears the load statistics; its end
/// updates again, frees superseded processors and enables callbacks.
class Network::Lock {
 public:
  explicit Lock(Network& network);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  Network& mNetwork;
};

}  // namespace Nodal::Core

#pragma once

#include "audio/network/Module.h"
#include "audio/network/Network.h"
#include "framework/core/Address.h"
#include "framework/core/Array.h"
#include "framework/system/Profiler.h"

#include <cstdint>

// The network's update, compile and block entry. Only the network's own
// sources (and its tests) include this.

namespace Nodal::Core {

struct Network::Private {
  class Profiler;
  class ProcessorImpl;

  /// The update variants, index = dirty flags & 3.
  struct OnUpdateBinder {
    using Function = void (*)(Network& network);
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnUpdate<kFlags...>;
    }
  };

  /// Parse stops raising depths past this, which ends every cycle.
  static constexpr std::int16_t kMaxDepth = 1023;

  /// kParse: new-module pass and re-parse first. Either flag: compile a new
  /// processor and publish it.
  template <bool kParse, bool kCompile>
  static void OnUpdate(Network& network);

  /// Every new module receives the variables and joins the known ones.
  static void PassNewModules(Network& network);
  /// Depths and order from the force-active modules upstream.
  static void Reparse(Network& network);
  static void Parse(Network& network, Vantor::Array<Module*>& order, Module& module, std::int16_t depth);
  /// Parses the module that feeds pin, one deeper than module.
  static void ParseSource(Network& network, Vantor::Array<Module*>& order, const Pin& pin, const Module& module);
  /// A new processor compiled from the current order.
  static Vantor::Reference<ProcessorImpl, false> CreateProcessor(Network& network);
  static void Publish(Network& network, ProcessorImpl& processor);
  /// The auto-refresh tick.
  static void OnClock(void* network);

  /// Where a module's profiler lives in its dynamic data.
  static Vantor::Address GetProfilerAddress() noexcept;
};

/// The timing of one module's block function while profiling is on.
class Network::Private::Profiler final : public Vantor::Debug::Profiler {
  VANTOR_OBJECT_CLASS(Profiler, Vantor::Debug::Profiler, "Nodal::Core::Network::Private::Profiler")
 public:

  static constexpr unsigned int kThreshold = 4;

  /// Named after the module's run-time type, in the network's namespace.
  explicit Profiler(const Module& module);
};

/// A compiled processor: one record per active module, in execution order,
/// back to back in one buffer sized once for the worst case:
///
/// | Offset   | Size | Field                                                   |
/// |----------|------|---------------------------------------------------------|
/// | 0        | 8    | stream count n = inputs + outputs                       |
/// | 8        | 8n   | effective streams, inputs then outputs in pin order     |
/// | 8 + 8n   | 56   | TProcessInfo: module, first input entry, input count,   |
/// |          |      | first output entry, output count, process data, block   |
/// |          |      | function                                                |
/// | 64 + 8n  | 8    | the module's profiler; profiling processors only        |
///
/// Every stream, the module, the process data and the profiler hold a
/// reference for the record.
class Network::Private::ProcessorImpl final : public Network::Processor {
  VANTOR_OBJECT_CLASS(ProcessorImpl, Network::Processor, "Nodal::Core::Network::Private::ProcessorImpl")
 public:

  /// The block entry variants, index = processing flags & 3: bit 0 runs the
  /// callbacks, bit 1 times them; without bit 0 a block is idle.
  struct OnProcessBinder {
    using Function = Processor::Entry;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnProcess<kFlags...>;
    }
  };

  static constexpr std::uint64_t kInfoSize = sizeof(Module::TProcessInfo<true>);

  /// Empty; the entry and the record layout follow the processing flags.
  ProcessorImpl(Network& network, std::uint8_t processingFlags) noexcept;
  /// Releases, per record, the profiler, the process data, the streams and
  /// the module.
  ~ProcessorImpl() override;

  /// Appends a record for every module of the order that has a block
  /// function, re-connecting the modules whose streams or marks changed.
  template <bool kProfiling>
  void Compile();

  Network& GetNetwork() const noexcept { return *mNetwork; }
  bool IsProfiling() const noexcept { return mProfiling != 0; }
  /// The number of records.
  unsigned int GetCount() const noexcept { return mCount; }
  const Vantor::Array<unsigned char>& GetRecords() const noexcept { return mRecords; }

  /// The bytes of a record of n streams.
  static constexpr std::uint64_t RecordSize(std::uint64_t streams, bool profiling) noexcept {
    return 8 + 8 * streams + kInfoSize + (profiling ? 8 : 0);
  }

  /// Calls visit(info, profiler) for each record in order; profiler is null
  /// in a processor that does not profile.
  template <class Visit>
  void ForEachRecord(Visit visit) const;

 private:
  /// One block (audio thread: no lock, no allocation, no log).
  template <bool kRun, bool kProfile>
  static void OnProcess(const Processor& base, unsigned int frames) noexcept;
  /// Calls the first count records, timing each when profiling (audio thread).
  template <bool kProfile>
  void RunRecords(unsigned int frames, unsigned int count, double start) const noexcept;

  template <bool kProfiling>
  void AppendRecord(Module& module);
  /// Points the records' stream entries at the buffer again after it moved.
  void RebaseRecords() noexcept;

  Network* mNetwork;
  std::uint8_t mProfiling;
  unsigned int mCount = 0;
  Vantor::Array<unsigned char> mRecords;
};

template <class Visit>
void Network::Private::ProcessorImpl::ForEachRecord(Visit visit) const {
  const unsigned char* at = mRecords.GetData();
  for (unsigned int i = 0; i < mCount; ++i) {
    const std::uint64_t streams = *reinterpret_cast<const std::uint64_t*>(at);
    const unsigned char* info = at + 8 + 8 * streams;
    Profiler* profiler = IsProfiling() ? *reinterpret_cast<Profiler* const*>(info + kInfoSize) : nullptr;
    visit(*reinterpret_cast<const Module::TProcessInfo<true>*>(info), profiler);
    at += RecordSize(streams, IsProfiling());
  }
}

}  // namespace Nodal::Core

/*
 * Compiles a network's modules into one flat byte buffer of records and runs them in order for
 * each audio block. Compile walks the module order upstream first, AppendRecord writes a record
 * and lets changed modules reconnect, and OnProcess steps through the records. The record size
 * depends on stream count and profiling, so each walk must use the same layout. Records hold
 * references to what they point to until the destructor releases them.
 */
#include "audio/network/Log.h"
#include "audio/network/NetworkPrivate.h"
#include "audio/network/Pin.h"
#include "audio/network/Stream.h"
#include "framework/core/TBinder.h"
#include "framework/system/primitives/Atomic.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/DebugPrint.h"

#include <new>

namespace Nodal::Core {

using ProcessorImpl = Network::Private::ProcessorImpl;

namespace {

Vantor::Object* CreateProfiler(void* module) {
  return new (Vantor::Heap{})
      Network::Private::Profiler(*static_cast<const Module*>(module));
}

}  // namespace

Network::Private::Profiler::Profiler(const Module& module)
    : Vantor::Debug::Profiler(log, Vantor::Debug::GetTypeName(module).GetView(), kThreshold) {}

// The two low flag bits select one of the OnProcess instantiations here, so a block does not test
// the mode again.
ProcessorImpl::ProcessorImpl(Network& network, std::uint8_t processingFlags) noexcept
    : Processor(Vantor::Detail::TBinder<OnProcessBinder, 2>::kFunctions[processingFlags & 3]),
      mNetwork(&network),
      mProfiling(processingFlags & kProfiling ? 1 : 0) {}

ProcessorImpl::~ProcessorImpl() {
  ForEachRecord([](const Module::TProcessInfo<true>& info, Profiler* profiler) {
    if (profiler) profiler->Release();
    info.processData->Release();
    // Counts through outputs as well, since they directly follow the inputs in the same array.
    for (std::uint64_t i = 0; i < info.inputCount + info.outputCount; ++i) info.inputs[i]->Release();
    info.module->Release();
  });
}

template <bool kProfiling>
void ProcessorImpl::Compile() {
  auto& order = mNetwork->mOrder;
  // Room is taken as if each module got a record, though modules without a block function end up
  // with none.
  std::uint64_t worst = 0;
  for (const auto& entry : order)
    worst += RecordSize(entry.value->GetInputs().GetCount() + entry.value->GetOutputs().GetCount(), kProfiling);
  mRecords = Vantor::Array<unsigned char>(static_cast<unsigned int>(worst));
  mRecords.Clear();
  const unsigned char* reserved = mRecords.GetData();
  // Upstream first: the greatest depth is the last entry.
  for (unsigned int i = order.GetSize(); i-- > 0;) AppendRecord<kProfiling>(*order[i].value);
  // Records contain pointers into this very buffer, so if an append moved it they must be pointed
  // at the new place.
  if (mRecords.GetData() != reserved) RebaseRecords();
}

template void ProcessorImpl::Compile<false>();
template void ProcessorImpl::Compile<true>();

template <bool kProfiling>
void ProcessorImpl::AppendRecord(Module& module) {
  const unsigned int inputs = module.GetInputs().GetCount();
  const std::uint64_t streamCount = inputs + module.GetOutputs().GetCount();
  const auto size = static_cast<unsigned int>(RecordSize(streamCount, kProfiling));
  const unsigned int offset = mRecords.GetSize();
  mRecords.SetSize(offset + size);
  // Taken after the resize, which may have moved the buffer.
  unsigned char* at = mRecords.GetData() + offset;
  ::new (at) std::uint64_t(streamCount);
  auto* streams = reinterpret_cast<Stream**>(at + 8);
  std::uint64_t hash = 0;
  unsigned int next = 0;
  for (const Module::PinList* pins : {&module.GetInputs(), &module.GetOutputs()}) {
    for (Pin& pin : *pins) {
      Stream& stream = pin.GetEffectiveStream();
      // The record holds its own reference, given back by the destructor or below when the record
      // is dropped.
      stream.Retain();
      ::new (streams + next++) Stream*(&stream);
      // The hash depends on order: streams with uids 2 and 3 give 69, swapped they give 101, so
      // exchanging two pins' streams also counts as a connection change.
      hash = hash * 33 + stream.GetUid();
    }
  }
  // Follows the count and the stream pointers: with two inputs and one output it starts at byte 32
  // of the record, 8 + 8 × 3.
  auto* info = ::new (at + 8 + 8 * streamCount) Module::TProcessInfo<true>{
      {&module, streams, inputs, streams + inputs, streamCount - inputs, &module.GetProcessData(),
       module.GetBlockFunction()}};

  std::uint8_t flags = module.mDirty;
  if (hash != module.mConnectionHash) {
    module.mConnectionHash = hash;
    flags |= Module::kConnectionChanged;
  }
  module.mDirty = flags;
  if (flags != 0) {
    module.OnConnect(Module::ConnectFlags(flags), *info);
    // OnConnect may have replaced the process data or block function in info, so the module takes
    // both over for later compiles that do not call it.
    module.mProcessData = info->processData;
    module.mBlockFunction = info->blockFunction;
    // Cleared after the call, so dirty bits set during OnConnect do not cause another one.
    module.mDirty = 0;
  }

  // Tested only now because OnConnect may set or clear the function. A module without one gives
  // back its streams and its bytes and is not counted.
  if (!info->blockFunction) {
    for (std::uint64_t i = 0; i < streamCount; ++i) streams[i]->Release();
    mRecords.Shrink(size);
    return;
  }
  ++mCount;
  // Retained only after OnConnect, so the reference is on the data the record really ends up with.
  info->processData->Retain();
  module.Retain();
  if constexpr (kProfiling) {
    auto* profiler = static_cast<Profiler*>(module.Aquire(Private::GetProfilerAddress(), &CreateProfiler, &module));
    profiler->Retain();
    ::new (at + size - 8) Profiler*(profiler);
  }
}

void ProcessorImpl::RebaseRecords() noexcept {
  unsigned char* at = mRecords.GetData();
  // Only the stream arrays lie inside the buffer; the other pointers in a record lead outside and
  // stay valid.
  for (unsigned int i = 0; i < mCount; ++i) {
    const std::uint64_t streamCount = *reinterpret_cast<const std::uint64_t*>(at);
    auto* streams = reinterpret_cast<Stream**>(at + 8);
    auto* info = reinterpret_cast<Module::TProcessInfo<true>*>(at + 8 + 8 * streamCount);
    info->inputs = streams;
    info->outputs = streams + info->inputCount;
    at += RecordSize(streamCount, IsProfiling());
  }
}

template <bool kRun, bool kProfile>
void ProcessorImpl::OnProcess(const Processor& base, unsigned int frames) noexcept {
  const auto& processor = static_cast<const ProcessorImpl&>(base);
  Network& network = *processor.mNetwork;
  if constexpr (!kRun) {
    // An idle block still adds a sample, so the mean falls towards 0.
    network.mPerformance.Add(0);
  } else {
    const double start = Vantor::System::GetHighResTime();
    // The block is announced before the mask is read, with the barrier between. The other way
    // round, the mask could be read as open, then set to 0 by a lock that still sees mInBlock as
    // 0, and records would run under the lock.
    network.mInBlock.store(1);
    Vantor::System::SynchroniseThread();
    // Nothing runs while the lock holds the mask at 0.
    const unsigned int count = processor.mCount & network.mEnabledMask.load();
    processor.RunRecords<kProfile>(frames, count, start);
    network.mInBlock.store(0);
    network.mPerformance.Add(frames * (Vantor::System::GetHighResTime() - start));
  }
}

template <bool kProfile>
void ProcessorImpl::RunRecords(unsigned int frames, unsigned int count, double start) const noexcept {
  const unsigned char* at = mRecords.GetData();
  double previous = start;
  for (unsigned int i = 0; i < count; ++i) {
    const std::uint64_t streamCount = *reinterpret_cast<const std::uint64_t*>(at);
    const unsigned char* infoAt = at + 8 + 8 * streamCount;
    const Module::TProcessInfo<false>& info = *reinterpret_cast<const Module::TProcessInfo<true>*>(infoAt);
    if (info.blockFunction) info.blockFunction(frames, info);
    if constexpr (kProfile) {
      // The first module's time includes the barrier.
      const double now = Vantor::System::GetHighResTime();
      (*reinterpret_cast<Profiler* const*>(infoAt + kInfoSize))->Record(now - previous);
      previous = now;
    }
    // The stride must match the one used by Compile: a profiled record carries a profiler pointer
    // behind its info, and a different kProfile would land inside a record.
    at += RecordSize(streamCount, kProfile);
  }
}

}  // namespace Nodal::Core

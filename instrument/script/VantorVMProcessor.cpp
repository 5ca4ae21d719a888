// The script component's processor: "SetProcessor" builds it from the
// program's folder, and the process functions run it once per block.
//
// The process functions, on the audio thread:
//
//   function           when                                what it does
//   -----------------  ----------------------------------  -------------------------------------------------------
//   OnProcess<true>    first block after a refresh          event outputs emptied; stream views and input signature
//                                                           taken, and on a new signature every held note choked on
//                                                           each event output; prepare, then block; hand-on
//   OnProcess<false>   every later block                    event outputs emptied; block; hand-on
//   OnBypass<true>     first block without a processor      event outputs emptied and every held note choked on
//                                                           each; the first event input copied to the first output
//   OnBypass<false>    every later block without one        the first event output emptied and the first event
//                                                           input copied into it; with no event input, every event
//                                                           output emptied
//
// Hand-on: the components of the module that run after the processor get
// its first event output in place of the module's first event input, so
// that they play the notes it sent, at their offsets, in the same block. A
// bypass hands nothing on: what it copies to the output is the input itself.
//
// They touch only the processor's context, the process data and the
// component's key-state record and signature; they allocate nothing and
// take no lock: outputs are written within the room reserved for them.
//
// Each prepare and block call runs within half the block's length (its
// budget, ProcessData::budgetPerFrame). A call that aborts (its budget
// spent, a stack overflow, a request out of range) makes the component
// bypass from that block on, as OnBypass<true> does; the failed flag of the
// process data tells the main thread, which reports it at its next tick.

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Pin.h"
#include "framework/core/file/Path.h"
#include "framework/script/Budget.h"
#include "framework/script/Executable.h"
#include "framework/script/Library.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/Stack.h"
#include "framework/script/bindings/ScriptPath.h"
#include "framework/script/compiler/Build.h"
#include "instrument/script/PlexaVM.h"
#include "instrument/script/VantorVMImpl.h"

#include <algorithm>
#include <bit>

namespace Plexa::Engine {

using Vantor::CString;
using Vantor::Key32;
using Vantor::WString;
using Vantor::VM::Context;
using Vantor::VM::Detail::ScriptFunction;
using Vantor::VM::Detail::Type;

namespace {

/// "void <name><signature> not found", as the processor's bind error.
CString NotFound(Vantor::CStringView name, const char* signature) {
  CString text("void ");
  text.Append(name);
  text.Append(Vantor::CStringView(signature));
  text.Append(Vantor::CStringView(" not found"));
  return text;
}

bool IsEventStream(const Nodal::Core::Stream& stream) noexcept { return stream.IsA<Nodal::EventStream>(); }

/// The key-state record forgets its notes; its change count moves on.
void ResetKeys(Nodal::KeyboardState& keys) noexcept {
  keys.ClearHeld();
  ++keys.changes;
}

/// The place of the first event stream among count streams; count when there is none.
std::uint64_t FirstEventStream(Nodal::Core::Stream* const* streams, std::uint64_t count) noexcept {
  std::uint64_t i = 0;
  while (i < count && !IsEventStream(*streams[i])) ++i;
  return i;
}

/// The first event-stream input of the block, or null.
const Nodal::EventStream* FirstEventInput(const iComponent::ProcessInfo& info) noexcept {
  const std::uint64_t i = FirstEventStream(info.inputs, info.inputCount);
  return i < info.inputCount ? &static_cast<const Nodal::EventStream&>(*info.inputs[i]) : nullptr;
}

/// The block's inputs with its first event output for its first event input,
/// in passed, become those of the components after the processor.
void HandOn(iComponent::ProcessInfo& info, Vantor::Array<Nodal::Core::Stream*>& passed) noexcept {
  const std::uint64_t input = FirstEventStream(info.inputs, info.inputCount);
  const std::uint64_t output = FirstEventStream(info.outputs, info.outputCount);
  if (input == info.inputCount || output == info.outputCount || info.inputCount > passed.GetSize()) return;
  std::copy(info.inputs, info.inputs + info.inputCount, passed.GetData());
  passed[static_cast<unsigned int>(input)] = info.outputs[output];
  info.inputs = passed.GetData();
}

/// Every event of from, in order, into to, within to's room.
void PassThrough(const Nodal::EventStream& from, Nodal::EventStream& to) noexcept {
  for (unsigned int i = 0; i < from.GetCount(); ++i) to.InsertWithinRoom(from.GetEvent(i));
}

/// Calls function on the processor's context with the arguments pushed by
/// push, within the block's budget; the stack is left as it was. False when
/// the call did not complete.
template <class PushArguments>
bool Call(VantorVMImpl::ProcessData& data, const ScriptFunction& function, PushArguments push) noexcept {
  Context& context = *data.context;
  context.SetBudget(data.budgetPerFrame * data.access.frames);
  Vantor::VM::Detail::ValueStack& stack = context.GetStack();
  const unsigned int before = stack.GetSize();
  push(stack);
  const bool done = context.DoCall(function);
  stack.SetSizeForOverwrite(before);
  return done;
}

/// The share of a block's length its prepare and block calls may take.
constexpr double kBlockShare = 0.5;

}  // namespace

Vantor::Reference<Vantor::VM::TBindings> VantorVMImpl::MakeProcessorBindings() {
  Vantor::Reference<Vantor::VM::TBindings> bindings = mShared->GetProcessor().Clone();
  PlexaVM::BindContextSpecific(NodalVM::kDomainProcessor, *bindings, *this);
  return bindings;
}

void VantorVMImpl::SetProcessor(const WString& path, Vantor::CStringView prepare, Vantor::CStringView block) {
  mProcessorPath = path;
  mPrepareName = CString(prepare);
  mBlockName = CString(block);
  const Vantor::WStringView file = Vantor::File::SplitFilename(mProgramPath.GetView()).Get<1>();
  const WString resolved = Vantor::FileVM::ReachFrom(mProgramPath.GetView(), path.GetView());

  WString group(file);
  group.Append(Vantor::WStringView(L" (processor)"));
  mClient2->SetGroup(group.GetView());
  mClient2->ClearFiles();
  mBlock = nullptr;
  mPrepare = nullptr;
  mProcessorContext = Vantor::Reference<Context>();
  mProcessorBindings = Vantor::Reference<Vantor::VM::TBindings>();
  mAccess->GetModule().MarkRecompile();
  // A path the rule refuses builds nothing; the refusal is said.
  if (resolved.Empty()) return;

  Vantor::Reference<Vantor::VM::TBindings> bindings = MakeProcessorBindings();
  // The global code runs here, on the main thread; the rest on the audio thread.
  mProcessorContext = Vantor::VM::Detail::BuildAndRunImpl(resolved.GetView(), mShared->GetCompiler(), *bindings,
                                                          *(*bindings)->GetVoid(), *mClient2,
                                                          Vantor::VM::kMainThreadBudgets);
  mProcessorContext->SetRealTime(true);
  mProcessorBindings = std::move(bindings);

  Context& context = *mProcessorContext;
  if (&context != &Vantor::VM::AquireLibrary().GetNullContext()) {
    const Vantor::VM::Detail::Bindings& registry = context.GetExecutable().GetBindings();
    const Type* access = registry.GetTypeByRTTID(Vantor::RunTimeTypeIndex<NodalVM::Access>::value);
    const Type* streams = registry.GetTypeByRTTID(NodalVM::ProcessData::kObjectType.GetTypeIndex());
    mPrepare = FindHandler(context, Key32(mPrepareName.GetView()), registry.GetVoid(),
                           {access, streams, registry.GetObject()});
    if (mPrepare)
      mBlock = FindHandler(context, Key32(mBlockName.GetView()), registry.GetVoid(), {access, registry.GetInt32()});
    const auto publish = [this, &resolved](CString&& message) {
      Vantor::VM::Detail::PublishBindError(mShared->GetPool(), resolved.GetView(), std::move(message));
    };
    if (!mPrepare)
      publish(NotFound(mPrepareName.GetView(), "(Nodal::Access,Nodal::ProcessData,Object)"));
    else if (!mBlock)
      publish(NotFound(mBlockName.GetView(), "(Nodal::Access,Int32)"));
  }
}

double VantorVMImpl::BlockBudgetPerFrame() const {
  constexpr float kFallbackRate = 44100.0f;
  const float rate =
      GetModule().GetNetwork().GetVariable(Nodal::Core::kSampleRate, DSP::Integral32(kFallbackRate)).GetFloat();
  return kBlockShare * 1000.0 / (rate > 0.0f ? rate : kFallbackRate);
}

void VantorVMImpl::CheckFailures() {
  DropAborted();
  if (!mProcess.Get() || mProcess->reported || !mProcess->failed.load(std::memory_order_acquire)) return;
  mProcess->reported = true;
  Vantor::VM::Detail::PublishRunError(mShared->GetPool(), *mProcess->context);
  // The processor refuses every later call: it bypasses until the program sets one again.
  mPrepare = mBlock = nullptr;
  GetModule().MarkRecompile();
}

void VantorVMImpl::ReserveEventOutputs() {
  for (Nodal::Core::Pin& pin : GetModule().GetOutputs(*mAccess))
    if (IsEventStream(pin.GetStream()))
      NodalVM::EventStreamWrapper::ReserveOutput(static_cast<Nodal::EventStream&>(pin.GetStream()));
}

void VantorVMImpl::AllNoteOff(Nodal::EventStream& stream, const Nodal::KeyboardState& keys) noexcept {
  for (unsigned int word = 0; word < 2; ++word) {
    for (std::uint64_t bits = keys.held[word]; bits; bits &= bits - 1) {
      const auto note = static_cast<std::uint16_t>(word * 64 + std::countr_zero(bits));
      stream.InsertWithinRoom(Nodal::ControlEvent::Make(Nodal::kEventTypeControlChoke, 0, keys.ids[note], note, 0.0f));
    }
  }
}

// Audio thread.
template <bool kFirst>
void VantorVMImpl::OnProcess(ProcessInfo& info) noexcept {
  ProcessData& data = info.GetData<ProcessData>();
  data.access.frames = static_cast<std::int32_t>(info.frames);
  for (std::uint64_t i = 0; i < info.outputCount; ++i)
    if (IsEventStream(*info.outputs[i])) info.GetOutput<Nodal::EventStream>(static_cast<unsigned int>(i)).OnClear();
  if constexpr (kFirst) {
    data.inputs.streams = info.inputs;
    data.inputs.count = static_cast<unsigned int>(info.inputCount);
    data.outputs.streams = info.outputs;
    data.outputs.count = static_cast<unsigned int>(info.outputCount);

    VantorVMImpl& vm = *data.component;
    std::uint64_t signature = 0;
    for (std::uint64_t i = 0; i < info.inputCount; ++i) signature = signature * 33 + info.inputs[i]->GetUid();
    if (signature != vm.mSignature) {
      vm.mSignature = signature;
      for (std::uint64_t i = 0; i < info.outputCount; ++i)
        if (IsEventStream(*info.outputs[i]))
          AllNoteOff(info.GetOutput<Nodal::EventStream>(static_cast<unsigned int>(i)), vm.mKeys);
      ResetKeys(vm.mKeys);
    }
    info.function = &OnProcess<false>;
    const bool prepared = Call(data, *data.prepare, [&data](Vantor::VM::Detail::ValueStack& stack) {
      data.streams.Retain();
      data.state->Retain();
      Vantor::VM::Detail::Push(stack, NodalVM::Access{&data.access});
      Vantor::VM::Detail::Push(stack, static_cast<Vantor::Object*>(&data.streams));
      Vantor::VM::Detail::Push(stack, data.state.Get());
    });
    if (!prepared) return Fail(info);
  }
  const bool done = Call(data, *data.block, [&data](Vantor::VM::Detail::ValueStack& stack) {
    Vantor::VM::Detail::Push(stack, NodalVM::Access{&data.access});
    Vantor::VM::Detail::Push(stack, data.access.frames);
  });
  if (!done) return Fail(info);
  HandOn(info, data.passed);
}

// Audio thread.
void VantorVMImpl::Fail(ProcessInfo& info) noexcept {
  info.GetData<ProcessData>().failed.store(true, std::memory_order_release);
  // Kerf's own sound from this block on: what the processor wrote is dropped.
  OnBypass<true>(info);
}

// Audio thread.
template <bool kFirst>
void VantorVMImpl::OnBypass(ProcessInfo& info) noexcept {
  const Nodal::EventStream* input = FirstEventInput(info);
  if constexpr (kFirst) {
    Nodal::KeyboardState& keys = static_cast<VantorVMImpl&>(*info.component).mKeys;
    for (std::uint64_t i = 0; i < info.outputCount; ++i) {
      if (!IsEventStream(*info.outputs[i])) continue;
      auto& output = info.GetOutput<Nodal::EventStream>(static_cast<unsigned int>(i));
      output.OnClear();
      AllNoteOff(output, keys);
    }
    ResetKeys(keys);
    info.function = &OnBypass<false>;
  }
  for (std::uint64_t i = 0; i < info.outputCount; ++i) {
    if (!IsEventStream(*info.outputs[i])) continue;
    auto& output = info.GetOutput<Nodal::EventStream>(static_cast<unsigned int>(i));
    if constexpr (!kFirst) output.OnClear();
    if (input) {
      PassThrough(*input, output);
      return;
    }
  }
}

template void VantorVMImpl::OnProcess<true>(ProcessInfo&) noexcept;
template void VantorVMImpl::OnProcess<false>(ProcessInfo&) noexcept;
template void VantorVMImpl::OnBypass<true>(ProcessInfo&) noexcept;
template void VantorVMImpl::OnBypass<false>(ProcessInfo&) noexcept;

}  // namespace Plexa::Engine

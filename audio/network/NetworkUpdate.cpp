/*
 * Rebuilds a network's processing order and hands a freshly compiled processor to mProcessors. A
 * parsing update first moves new modules to the known ones, then walks upstream from the modules
 * in mForceActive through the sources of their pins. That walk leaves its results in the modules
 * (mDepth, mVisited), in the pins' streams and in mOrder. The processor is created after the parse
 * and published last.
 */
#include "audio/network/NetworkPrivate.h"
#include "audio/network/Pin.h"
#include "audio/network/Stream.h"
#include "framework/system/primitives/Atomic.h"

namespace Nodal::Core {

// Parsing always leads to a new processor, so kCompile matters only when kParse is false: then the
// order and the streams of the last parse are used again. With both false the body is empty.
template <bool kParse, bool kCompile>
void Network::Private::OnUpdate(Network& network) {
  if constexpr (kParse || kCompile) {
    if constexpr (kParse) {
      PassNewModules(network);
      Reparse(network);
    }
    // The temporary reference lives until the end of this statement, so the processor stays held
    // while Publish runs.
    Publish(network, *CreateProcessor(network));
  }
}

template void Network::Private::OnUpdate<false, false>(Network&);
template void Network::Private::OnUpdate<true, false>(Network&);
template void Network::Private::OnUpdate<false, true>(Network&);
template void Network::Private::OnUpdate<true, true>(Network&);

void Network::Private::PassNewModules(Network& network) {
  // Each round asks for the last new token again, so the loop relies on Add taking the token out
  // of mNewModules.
  while (Token<Module>* token = network.mNewModules.GetLast()) {
    Module& module = token->GetOwner();
    for (const auto& variable : network.mVariables) module.OnSetVariable(variable.key, variable.value);
    network.mKnownModules.Add(*token);
  }
}

void Network::Private::Reparse(Network& network) {
  // Every module is reset before the first Parse, since a walk from one root can reach modules
  // that another root shares. Depth -1 lies below a root's 0, so the first visit always counts as
  // deeper.
  for (Token<Module>& token : network.mKnownModules) {
    token.GetOwner().mDepth = -1;
    token.GetOwner().mVisited = false;
  }
  Vantor::Array<Module*> order(network.mKnownModules.GetCount());
  // The constructor made one element per module; without Clear the parsed modules would be
  // appended behind them.
  order.Clear();
  for (Module* root : network.mForceActive) Parse(network, order, *root, 0);
  // Equal depths go before each other, so walking the order backwards runs
  // the module parse reached first first.
  network.mOrder.Clear();
  // Filled only after all roots are parsed, as a depth can rise until then. If A has the sources C
  // and B, and B also has the source C, the modules are reached as A, C, B, but C ends at depth 2,
  // B at 1 and A at 0.
  for (Module* module : order) network.mOrder.Insert(static_cast<std::int32_t>(module->mDepth), module);
}

void Network::Private::ParseSource(Network& network, Vantor::Array<Module*>& order, const Pin& pin,
                                   const Module& module) {
  // The depth is read at each call: parsing a cycle may have raised it.
  Parse(network, order, pin.mSource->GetModule(), static_cast<std::int16_t>(module.mDepth + 1));
}

// Depth first: a module's depth becomes the longest path found to it from a root. The first visit
// also records the module and sets its streams; later visits only pass a greater depth upstream.
void Network::Private::Parse(Network& network, Vantor::Array<Module*>& order, Module& module, std::int16_t depth) {
  const bool deeper = depth > module.mDepth;
  if (deeper) module.mDepth = depth;
  if (module.mVisited) {
    // The modules upstream were parsed with this depth before; only a
    // greater one can raise theirs.
    if (!deeper || module.mDepth > kMaxDepth) return;
    for (Pin& pin : module.mInputs)
      if (pin.mSource) ParseSource(network, order, pin, module);
    return;
  }
  // Set before going upstream, so that a cycle leading back here takes the short branch above.
  module.mVisited = true;
  order.Append(&module);
  for (Pin& pin : module.mOutputs) {
    const StreamClass& streamClass = *pin.mStreamClass;
    if (pin.mSource) {
      ParseSource(network, order, pin, module);
      pin.mStream = streamClass.Get<2>();
    } else if (pin.mStream == streamClass.Get<2>()) {
      pin.mStream = streamClass.Get<1>()();
      network.ApplyVariables(*pin.mStream);
    }
  }
  for (Pin& pin : module.mInputs) {
    if (!pin.mSource) continue;
    ParseSource(network, order, pin, module);
    pin.mStream = pin.mStreamClass->Get<2>();
  }
}

Vantor::Reference<Network::Private::ProcessorImpl, false> Network::Private::CreateProcessor(Network& network) {
  Vantor::Reference<ProcessorImpl, false> processor(
      new (Vantor::Heap{})
          ProcessorImpl(network, network.mProcessingFlags));
  if (processor->IsProfiling())
    processor->Compile<true>();
  else
    processor->Compile<false>();
  return processor;
}

void Network::Private::Publish(Network& network, ProcessorImpl& processor) {
  // The buffer is complete before its pointer can be seen.
  Vantor::System::SynchroniseThread();
  network.mProcessors.Publish(processor);
  network.mProcessors.Collect();
  network.mDirty = 0;
}

void Network::Private::OnClock(void* network) { static_cast<Network*>(network)->Refresh(); }

Vantor::Address Network::Private::GetProfilerAddress() noexcept { return Vantor::Address::Of<Profiler>(Vantor::Key32()); }

}  // namespace Nodal::Core

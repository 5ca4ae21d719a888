#pragma once

#include "audio/network/Access.h"
#include "audio/network/Integral32.h"
#include "audio/network/Network.h"
#include "audio/network/Token.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/core/Node.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace Nodal::Core {

class Pin;
class Stream;

/// A node of the audio network: typed input and output pins, the data and
/// block function its last OnConnect chose, and its place in the module tree
/// (children are retained by their parent). Derive a module, create its pins
/// through its own Access, and answer OnConnect with a block function; the
/// network calls that function once per block while the module is force
/// active or feeds one that is.
///
/// Structural calls (pins, connections, Attach, ForceActive) run on the main
/// thread, normally under the network lock; they only mark the module and the
/// network, and the next update of the network rebuilds what the marks ask.
class Module : public Vantor::Data::Dynamic, public Vantor::Node<Module, false> {
  VANTOR_OBJECT_CLASS(Module, Vantor::Data::Dynamic, "Nodal::Core::Module")
 public:

  using Vantor::Data::Dynamic::operator new;
  using Vantor::Data::Dynamic::operator delete;

  /// The per-module part of a compiled record. The writable form (true) is
  /// what OnConnect fills; the block function reads the other.
  template <bool kWritable>
  struct TProcessInfo;
  /// Called once per block on the audio thread with the block length.
  using BlockFunction = void (*)(unsigned int frames, const TProcessInfo<false>& info) noexcept;
  using PinList = Vantor::List<Pin, Vantor::ListPolicy<true, true>>;
  using ConnectFlags = Vantor::Flags<std::uint8_t>;

  /// Bits of the dirty flags and of OnConnect's flags.
  static constexpr std::uint8_t kConnectionChanged = 1;
  static constexpr std::uint8_t kProcessDataChanged = 2;

  /// Enters the module in the network's list of new modules and marks it.
  explicit Module(Network& network);
  /// Leaves the force-active list, releases pins, children and process data.
  ~Module() override;

  /// A network variable is set, or the module is new to the network.
  virtual void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value);
  /// The module's view of the graph changed (flags as the dirty flags). It
  /// may read its streams through info and sets info's process data and block
  /// function; an empty block function leaves it out of block processing.
  /// Refresh may call this while the audio thread still runs the old block
  /// function: keep the state that function uses intact until the new
  /// processor takes over.
  virtual void OnConnect(ConnectFlags flags, TProcessInfo<true>& info);
  virtual void OnSetMainThread() = 0;

  /// The module's own handle, for an edit made on behalf of access.
  Access& GetAccess(Access&) noexcept { return mAccess; }
  Network& GetNetwork() const noexcept { return *mNetwork; }

  /// Sets bit 0 of the module's and the network's dirty flags and counts a
  /// change of the network.
  void Mark() noexcept;
  /// Sets bit 1 of the module's and the network's dirty flags: the next
  /// update re-connects the module without a re-parse.
  void MarkRecompile() noexcept;
  /// Moves the module to the end of the child list of access's module.
  void Attach(Access& parent);
  /// Takes the module out of the graph and out of its parent, whose
  /// reference is released: the module may be gone on return.
  void Detach(Access& access);
  /// Makes the module a root of scheduling, or no longer one.
  void ForceActive(bool on);
  /// The object handed to the block function from the next compile on.
  void SetProcessData(Vantor::Object& data);

  bool IsForceActive() const noexcept { return mForceActive; }
  std::uint8_t GetDirtyFlags() const noexcept { return mDirty; }
  /// Length of the longest path from the module down to a root at the last
  /// parse; -1 when the last parse did not reach it.
  std::int16_t GetDepth() const noexcept { return mDepth; }
  std::uint64_t GetConnectionHash() const noexcept { return mConnectionHash; }
  Vantor::Object& GetProcessData() const noexcept { return *mProcessData; }
  BlockFunction GetBlockFunction() const noexcept { return mBlockFunction; }
  const PinList& GetInputs() const noexcept { return mInputs; }
  const PinList& GetOutputs() const noexcept { return mOutputs; }
  /// The pin lists, for an edit made on behalf of access.
  PinList& GetInputs(Access&) noexcept { return mInputs; }
  PinList& GetOutputs(Access&) noexcept { return mOutputs; }

 protected:
  /// The module's own handle, for the edits it makes itself (its pins).
  Access& GetAccess() noexcept { return mAccess; }
  /// Takes one of the module's pins out of its list, whose release ends a
  /// pin nobody else holds (disconnecting it), and marks the module.
  void RemovePin(Pin& pin) noexcept;

 private:
  friend class Network;
  friend struct Network::Private;
  friend class Pin;

  void Disconnect();

  Network* mNetwork;
  Access mAccess{*this};
  Token<Module> mToken{*this};
  std::uint8_t mDirty = 0;
  bool mForceActive = false;
  bool mVisited = false;
  std::int16_t mDepth = 0;
  /// Of the uids of the streams at the last connect; 0 forces a re-connect.
  std::uint64_t mConnectionHash = 0;
  Vantor::Reference<Vantor::Object> mProcessData;
  BlockFunction mBlockFunction = nullptr;
  PinList mInputs;
  PinList mOutputs;
};

/// What a block function reads: the module, the effective streams of its
/// inputs and outputs in pin order, its process data and its block function.
template <>
struct Module::TProcessInfo<false> {
  Module* module;
  Stream* const* inputs;
  std::uint64_t inputCount;
  Stream* const* outputs;
  std::uint64_t outputCount;
  Vantor::Object* processData;
  BlockFunction blockFunction;

  template <class S>
  S& GetInput(unsigned int index) const noexcept {
    return static_cast<S&>(*inputs[index]);
  }
  template <class S>
  S& GetOutput(unsigned int index) const noexcept {
    return static_cast<S&>(*outputs[index]);
  }
  template <class D>
  D& GetProcessData() const noexcept {
    return static_cast<D&>(*processData);
  }
};

/// What OnConnect fills: process data and block function, pre-filled with the
/// module's current ones.
template <>
struct Module::TProcessInfo<true> : Module::TProcessInfo<false> {
  void SetProcessData(Vantor::Object& data) noexcept { processData = &data; }
  void SetBlockFunction(BlockFunction function) noexcept { blockFunction = function; }
};

static_assert(sizeof(Module::TProcessInfo<true>) == 56, "seven words in every compiled record");

}  // namespace Nodal::Core

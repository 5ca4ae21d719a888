/*
 * Serves a tree of document modules: hands out undo transactions, queues messages, replays history
 * items and passes on moved resources. Replay peels an item in layers: a description, then one
 * block per module with its tree path, its property set before and after, and the records, which
 * go by kind to the module or one of its components. Reports from the resource pool gather in a
 * table in the root's dynamic data until a tick hands them to the modules together.
 */
#include "audio/network/DocumentNetwork.h"

#include "audio/network/EventStream.h"
#include "audio/network/LengthPrefix.h"
#include "audio/network/Log.h"
#include "audio/network/StereoStream.h"
#include "audio/network/Transaction.h"
#include "framework/core/Allocator.h"
#include "framework/core/Encoder.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Library.h"

#include <optional>

namespace Nodal {

namespace {

/// The kinds of record a replay acts on.
constexpr std::uint8_t kModuleRecord = 1;
constexpr std::uint8_t kComponentRecord = 2;

/// The child at index in attach order, or null past the last.
Core::Module* ChildAt(const Core::Module& parent, unsigned int index) {
  // Index 0 is the list's last node, and higher indexes step backward from it. Index 2 takes two
  // steps and gives null when the parent has only two children.
  Core::Module* child = parent.GetLast();
  while (child && index-- > 0) child = child->GetPrevious();
  return child;
}

/// Whether relocations move any resource: a reload names each one twice.
bool MovesAny(const Module::RelocationMap& relocations) {
  for (const auto& entry : relocations)
    if (!(entry.key == entry.value)) return true;
  return false;
}

}  // namespace

/// The relocations the pool reported since the last tick, and the tick
/// listener that hands them on; it goes when the table leaves the root's
/// dynamic data.
class Network::Relocations final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Relocations, Vantor::Object, "Nodal::Network::Relocations")

  Module::RelocationMap map;
  Vantor::Reference<Vantor::System::Common::Callback, false> tick;
};

Detail::RootModule::RootModule(Network& network) : Module(network, Network::kRootClassID) {}

Network::Network(Vantor::File::ResourcePool& pool)
    : mFileSystem(&pool.GetFileSystem()), mPool(&pool), mRoot(*this) {
  RegisterStream<EventStream>();
  RegisterStream<StereoStream>();
  const Lock lock(*this);
  SetVariable(Core::kBufferSize, DSP::Integral32(128));
  SetVariable(Core::kSampleRate, DSP::Integral32(44100.0f));
  SetVariable(Core::kPPQ, DSP::Integral32(384));
  mRoot.ForceActive(true);
}

// The listener's callback captures this network and reaches mRoot, so it is dropped while every
// member still exists.
Network::~Network() { mPoolListener = nullptr; }

Internal::NetworkTransaction& Network::AquireTransaction(Vantor::WStringView description) {
  // An open transaction wins and the new description is dropped, so the outermost caller names the
  // step.
  if (mOpenTransaction) return *mOpenTransaction;
  return *new (Vantor::Heap{})
      Internal::NetworkTransaction(*this, description);
}

Internal::NetworkTransaction& Network::AquireNullTransaction() {
  if (mOpenTransaction) return *mOpenTransaction;
  return *new (Vantor::Heap{}) Internal::NetworkTransaction(*this);
}

void Network::PostMessage(Vantor::WStringView text) {
  // Queued before the signal, so a listener that calls GetNextMessage finds it. Because the signal
  // is used directly, not through Module::Notify, a message marks nothing for recompilation.
  mMessages.Write(Vantor::WString(text));
  mRoot.GetChangeSignal().Notify(Module::kChanged);
}

Vantor::WString Network::GetNextMessage() { return mMessages.Read(); }

void Network::EnableAutoRefresh(bool on) {
  Core::Network::EnableAutoRefresh(on);
  // Dropping the old listener first means that enabling twice leaves one listener, not two.
  mPoolListener = nullptr;
  if (!on) return;
  mPoolListener = new (Vantor::Heap{})
      PoolListener(*mPool, [this](Vantor::File::ResourcePoolNotification kind, Vantor::WStringView first,
                                  Vantor::WStringView second) { OnSamplePoolNotification(kind, first, second); });
}

void Network::OnSamplePoolNotification(Vantor::File::ResourcePoolNotification kind, Vantor::WStringView first,
                                       Vantor::WStringView second) {
  if (kind != Vantor::File::kLocated && kind != Vantor::File::kDiscarded) return;
  Vantor::Object* stored = nullptr;
  mRoot.OnQueryObject(GetRelocationAddress(), stored);
  Relocations* relocations = Vantor::Cast<Relocations>(stored);
  if (!relocations) {
    relocations = new (Vantor::Heap{}) Relocations();
    Vantor::Reference<Vantor::Object> held(relocations);
    mRoot.OnStoreObject(GetRelocationAddress(), held);
    relocations->tick = Vantor::System::CreateListener(Vantor::System::kNotifyTick, this, &OnRelocationTick);
  }
  // A later report for the same path replaces the earlier: a.wav to b.wav, then a.wav to c.wav,
  // leaves only c.wav for the tick.
  relocations->map.Retrieve(first) = second;
}

Vantor::WString Network::GetHistoryDescription(const Vantor::Data::History::Item& item) {
  Vantor::WString description;
  if (item.GetBytes().Empty()) return Vantor::WString(L"Init");
  Vantor::Data::Decoder decoder(item.GetBytes().GetView());
  Vantor::Data::Decode(decoder, description);
  return description;
}

void Network::OnUndo(Vantor::Data::Decoder& decoder) { Replay(decoder, false); }

void Network::OnRedo(Vantor::Data::Decoder& decoder) { Replay(decoder, true); }

void Network::OnUndoPreset(Module& module, Vantor::Data::Decoder& decoder, bool redo) {
  std::uint32_t length = 0;
  Vantor::Data::Decode(decoder, length);
  // The record is a length, the state before, then the state after in all that remains: with
  // length 40 and 100 bytes following, 40 are before and 60 after. Decode restores the edit
  // counter with the rest, so none is adjusted here.
  Vantor::Data::Decoder before = Detail::TakeBlock(decoder, length);
  if (before.IsFailed()) return;
  if (!redo) {
    module.Decode(before);
    return;
  }
  Vantor::Data::Decoder after = Detail::TakeBlock(decoder, decoder.GetRemaining());
  module.Decode(after);
}

void Network::OnUndoComponent(Module& module, Vantor::Data::Decoder& decoder, bool redo) {
  Vantor::Key32 classKey;
  Vantor::Key32 key;
  Vantor::Data::Decode(decoder, classKey);
  Vantor::Data::Decode(decoder, key);
  Component* found = nullptr;
  for (Component& component : module.GetComponents()) {
    if (component.GetClassKey() == classKey && component.GetKey() == key) {
      found = &component;
      break;
    }
  }
  if (found && !decoder.IsFailed()) {
    Vantor::Debug::Detail::Print(Core::log, Vantor::Debug::kLogTrace, "OnUndoComponent", module, *found);
    found->OnUndo(decoder, redo);
    found->Notify();
  } else {
    Vantor::Debug::Detail::Print(Core::log, Vantor::Debug::kLogFailure, "* UNDO / REDO MISSING COMPONENT *",
                                 redo ? 1 : 0);
  }
  // Unsigned addition wraps, so adding ~0u takes one away: 5 becomes 4 on undo and 6 on redo.
  module.mEditCounter += redo ? 1u : ~0u;
}

// The blocks are views into the decoder's bytes, which must outlive them. A failed read ends the
// loop with the blocks found so far, so callers check IsFailed before using any.
Network::Blocks Network::Split(Vantor::Data::Decoder& decoder) {
  Blocks blocks;
  while (!decoder.AtEnd()) {
    Vantor::ArrayViewOfType<const unsigned char> block;
    Vantor::Data::Decode(decoder, block);
    if (decoder.IsFailed()) break;
    blocks.Append(block);
  }
  return blocks;
}

void Network::Replay(Vantor::Data::Decoder& decoder, bool redo) {
  // The null transaction keeps the changes made by the replay from recording a new history step.
  const Transaction held(*this);
  Vantor::WString description;
  Vantor::Data::Decode(decoder, description);
  const Blocks blocks = Split(decoder);
  // A damaged item is replayed not at all rather than in part.
  if (decoder.IsFailed()) return;
  if (redo) {
    for (const auto& block : blocks) ReplayModule(block, true);
  } else {
    // Undo takes the last block first, since a later change may build on an earlier one; three
    // blocks run as 2, 1, 0.
    for (unsigned int i = blocks.GetSize(); i-- > 0;) ReplayModule(blocks[i], false);
  }
  Module::Notify(mRoot, Module::kChanged);
}

void Network::ReplayModule(Vantor::ArrayViewOfType<const unsigned char> block, bool redo) {
  Vantor::Data::Decoder decoder(block);
  Module* module = Resolve(decoder);
  // The module the block was recorded for is gone: the block applies to nothing.
  if (!module) return;
  const TransactionContext context(kContextTransaction);
  Vantor::ArrayViewOfType<const unsigned char> before;
  Vantor::ArrayViewOfType<const unsigned char> after;
  Vantor::Data::Decode(decoder, before);
  Vantor::Data::Decode(decoder, after);
  const Blocks records = Split(decoder);
  if (decoder.IsFailed()) return;
  const auto replay = [&](Vantor::ArrayViewOfType<const unsigned char> bytes) {
    Vantor::Data::Decoder record(bytes);
    std::uint8_t kind = 0;
    Vantor::Data::Decode(record, kind);
    if (kind == kModuleRecord) OnUndoPreset(*module, record, redo);
    else if (kind == kComponentRecord) OnUndoComponent(*module, record, redo);
  };
  if (redo) {
    for (const auto& record : records) replay(record);
  } else {
    for (unsigned int i = records.GetSize(); i-- > 0;) replay(records[i]);
  }
  // Comes after the records: a module record restores a property set too, and the block's own copy
  // must have the last word.
  Vantor::Data::Decoder properties(redo ? after : before);
  module->GetPropertySet().Decode(properties);
  Module::Notify(*module, Module::kChanged);
}

Module* Network::Resolve(Vantor::Data::Decoder& decoder) {
  Vantor::Array<std::uint16_t> path;
  Vantor::Data::Decode(decoder, path);
  if (decoder.IsFailed()) return nullptr;
  Core::Module* at = &mRoot;
  // The path is stored deepest level first, so it is read from its end: {2, 0} means child 0 of
  // the root, then child 2 of that. An empty path is the root itself.
  for (unsigned int i = path.GetSize(); at && i-- > 0;) at = ChildAt(*at, path[i]);
  if (!at || !at->IsA<Module>()) return nullptr;
  return static_cast<Module*>(at);
}

void Network::OnRelocationTick(void* network) { static_cast<Network*>(network)->Relocate(); }

void Network::Relocate() {
  Vantor::Object* stored = nullptr;
  mRoot.OnQueryObject(GetRelocationAddress(), stored);
  // Held: leaving the dynamic data ends the table, and with it the tick that runs this.
  const Vantor::Reference<Vantor::Object> held(stored);
  // Removed before the modules are told, so a report that arrives meanwhile starts a new table
  // with its own tick instead of changing the map in use.
  mRoot.OnRemoveObject(GetRelocationAddress());
  const Relocations* relocations = Vantor::Cast<Relocations>(stored);
  if (!relocations || relocations->map.Empty()) return;
  // The modules load a reloaded resource again, but nothing moved: inside
  // the null transaction that records no step. Each reload (a live edit of
  // a style sheet among them) used to leave an undo step behind.
  std::optional<Transaction> transaction;
  if (MovesAny(relocations->map))
    transaction.emplace(mRoot, L"Resolve Missing Files");
  else
    transaction.emplace(*this);
  // Each RelocateResources opens a step of its own, which joins the transaction above, so the
  // whole tree makes at most one undo step.
  mRoot.RelocateResources(relocations->map);
  for (Vantor::NodeBranchIterator<Core::Module> walk(mRoot); Core::Module* module = walk.Next();)
    if (module->IsA<Module>()) static_cast<Module*>(module)->RelocateResources(relocations->map);
}

Vantor::Address Network::GetRelocationAddress() const noexcept {
  return Vantor::Address(Vantor::Detail::TypeIndexOf<Relocations>(), kRelocationKey);
}

}  // namespace Nodal

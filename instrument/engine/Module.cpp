/*
 * Builds a module around its components, takes it down again, and moves its state in and out of
 * presets. The constructor files the standard component first in the static table, and later
 * registrations follow it. Saving goes through a metadata step before the base class writes the
 * document. Encoding writes one block per component in list order and returns the class's chunk
 * version; decoding compares that version to choose between the current block form and the legacy
 * one. Legacy blocks are matched to components by position alone, so the list order is part of the
 * stored format.
 */
#include "instrument/engine/Module.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/LengthPrefix.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Path.h"
#include "framework/core/Conversions.h"
#include "framework/script/String.h"
#include "instrument/engine/ModulePrivate.h"
#include "instrument/engine/iContentReference.h"
#include "instrument/engine/iModuleMetaData.h"
#include "shell/Library.h"

namespace Plexa::Engine {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

// Bytes passed over after the 4-byte length, which makes a 12-byte header: a block with length 20
// takes 32 bytes in all.
constexpr unsigned int kLegacyHeaderRest = 8;

}  // namespace

Module::Module(Nodal::Network& network, const Class& engineClass)
    : Nodal::Module(network, engineClass.GetKey()),
      mClass(&engineClass),
      mProductID(engineClass.GetRoot().GetID()),
      mStandard(GetAccess()) {
  // The analytics session lives in the shell library; without it there is nobody to tell.
  if (ORV::Library::Exists()) mAnalytics.emplace(Vantor::ToCString(engineClass.GetName()).GetView());
  // Entry 0 refers to a member, not a heap object, which is why the destructor empties the table
  // and detaches the component itself.
  mStatic.Append(Private::Refer(mStandard));
  SetProcessData(*new (Vantor::Heap{}) Private::ProcessData());
}

void Module::SetAnalyticsState(Vantor::CStringView name, Vantor::CStringView value) {
  // Decided once, in the constructor: a shell library that starts later does not turn this on.
  if (mAnalytics) mAnalytics->SetState(name, value);
}

void Module::ClearAnalyticsState(Vantor::CStringView name) {
  if (mAnalytics) mAnalytics->ClearState(name);
}

void Module::LogAnalyticsEvent(Vantor::CStringView name) {
  if (mAnalytics) mAnalytics->LogEvent(name);
}

Module::~Module() {
  // Dynamic components go first, then the static ones from the last registered back, so the
  // standard component's entry is the last to leave.
  mDynamic.Clear();
  while (!mStatic.Empty()) mStatic.Pop();
  SetProcessData(Vantor::Detail::gNullObject);
  mAnalytics.reset();
  // Embedded: it leaves the component list before it ends.
  mStandard.Detach(GetAccess());
}

void Module::Init(Nodal::Network&) {}

void Module::RegisterStaticComponent_(Nodal::Component& component) { mStatic.Append(Private::Refer(component)); }

bool Module::Open(Vantor::WStringView path) {
  Vantor::File::FileSystem& files = GetNetwork().GetFileSystem();
  // Declared before the locator, so it is destroyed after it: the locator is still under the lock
  // when its scope ends, on the failing return too.
  const Vantor::File::FileSystem::Lock lock(files);
  // Files the preset names relative to itself are found beside it.
  const Vantor::File::FileSystem::ScopedLocator beside(
      *Vantor::File::CreateSearchPath(Vantor::File::SplitFilename(path).Get<0>(), Vantor::Key32()), lock);
  beside.Get().Attach(lock, true);
  if (!Nodal::Module::Open(path)) return false;
  // Reached only after a successful open; a failed one leaves the label as it was.
  mStandard.ClearLabel();
  return true;
}

bool Module::Save(Vantor::WStringView path, bool embed) {
  Private::PrepareMetaDataForSave(*this);
  return Nodal::Module::Save(path, embed);
}

bool Module::CollectAndSave(Vantor::WStringView path) {
  Private::PrepareMetaDataForSave(*this);
  return Nodal::Module::CollectAndSave(path);
}

bool Module::SaveWithProductID(Vantor::WStringView path, bool embed, std::uint32_t productId) {
  // The new id stays with the module after the save, whether or not the save succeeds.
  mProductID = productId;
  return Save(path, embed);
}

void Module::ClearPresetProductID() { mStandard.Reset(); }

void Module::Private::PrepareMetaDataForSave(Module& module) { iModuleMetaData::Get().OnPrepareForSave(module); }

void Module::ImportRasChunk(Decoder& decoder) {
  // Reads straight from the caller's decoder, with no length in front to bound what the component
  // takes.
  mStandard.OnDecode(0, decoder, false);
  mStandard.Notify();
}

void Module::LegacyImportComponentChunk(Nodal::Component& component, Decoder& decoder, bool session) {
  std::uint32_t length = 0;
  Vantor::Data::Decode(decoder, length);
  decoder.Skip(kLegacyHeaderRest);
  Decoder block = Nodal::Detail::TakeBlock(decoder, length);
  // Leaves before the component is touched: it keeps its state and sends no notification.
  if (block.IsFailed()) return;
  component.OnDecode(0, block, session);
  component.Notify();
}

void Module::LegacyDecodeComponent(Nodal::Component& component, Decoder& decoder, bool session) {
  component.OnDecode(0, decoder, session);
  component.Notify();
}

void Module::OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) {
  // The text is replaced before the base class sees the object, so the incoming wording is never
  // what gets passed on. The type test guards the cast below.
  if (address == Vantor::Address::Of<Vantor::VM::String>(kTypeProperty) && object->IsA<Vantor::VM::String>())
    static_cast<Vantor::VM::String&>(*object).SetText(mClass->GetName());
  Nodal::Module::OnStoreObject(address, object);
}

void Module::OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  // One object serves all the calls, static components first, then dynamic ones by ascending
  // composite key.
  Vantor::Reference<Variable> variable(new (Vantor::Heap{}) Variable(key, value));
  for (const ComponentRef& ref : mStatic) (*ref.component)(kSetVariableMessage, *variable);
  for (const auto& entry : mDynamic) (*entry.value.component)(kSetVariableMessage, *variable);
}

Vantor::WStringView Module::OnGetFileExtension() const { return mClass->GetExtension(); }

std::uint32_t Module::OnEncodeChunk(Encoder& encoder) const {
  for (const Nodal::Component& component : GetComponents()) component.Encode(encoder);
  return mClass->GetChunkVersion();
}

void Module::OnResetComponents() {
  for (Nodal::Component& component : GetComponents()) component.Reset();
}

bool Module::OnDecodeChunk(std::uint32_t version, Decoder& chunk, bool session, Vantor::WString&) {
  mDecoding = true;
  // The walk takes each component's successor after its decode, so those
  // its block attached are read from the blocks that follow.
  const bool current = version == mClass->GetChunkVersion();
  for (Nodal::Component& component : GetComponents()) {
    if (chunk.IsFailed()) break;
    // In the legacy form a component that is not persistent consumes no bytes, so the next
    // persistent one still meets its own block. Legacy blocks are decoded with session false,
    // whatever the caller passed.
    if (current)
      component.Decode(chunk, session);
    else if (component.IsPersistent())
      LegacyImportComponentChunk(component, chunk, false);
  }
  // Also runs when a failed decoder ended the loop early, so edits noted by the blocks already
  // read are still settled.
  ResolvePendingComponents();
  return true;
}

// The fields come in a fixed order: extension, database class, record id, then the bytes handed
// on. False means the document is not this module's to import.
bool Module::OnImportChunk(Vantor::Key32 documentClass, std::uint32_t, Decoder& chunk, bool, Vantor::WString&) {
  if (documentClass != kContentReferenceClass) return false;
  Vantor::WString extension;
  Vantor::Data::Decode(chunk, extension);
  Vantor::Key32 databaseClass;
  std::uint32_t recordId = 0;
  Vantor::Data::Decode(chunk, databaseClass);
  Vantor::Data::Decode(chunk, recordId);
  // A reference cut short names no record: nothing to ask for.
  if (chunk.IsFailed() || !(extension == OnGetFileExtension())) return false;
  // A declined request still counts as a recognised document; the remaining bytes are then neither
  // handed on nor skipped.
  if (!iContentReference::Get().OnRequest(*this, databaseClass, recordId)) return true;
  // A view of the decoder's own bytes, not a copy, taken before the skip below moves the cursor to
  // the end.
  const Vantor::ArrayViewOfType<const unsigned char> rest(chunk.GetCursor(),
                                                          static_cast<unsigned int>(chunk.GetRemaining()));
  OnSetProperty2(Vantor::Address::Of<Vantor::ArrayViewOfType<const unsigned char>>(kContentReferenceClass), &rest);
  chunk.Skip(chunk.GetRemaining());
  return true;
}

bool Module::OnMessage(Module&, Vantor::Key32, Vantor::ArrayViewOfType<const unsigned char>) { return false; }

void Reset(Module& module) {
  const Vantor::WStringView preset = GetInitPreset(module);
  if (preset.Empty()) {
    // The qualified name calls the base class's member directly, without virtual dispatch.
    module.Nodal::Module::Reset();
    return;
  }
  module.Open(preset);
}

Vantor::WStringView GetInitPreset(const Module& module) noexcept { return module.GetEngineClass().GetInitPreset(); }

}  // namespace Plexa::Engine

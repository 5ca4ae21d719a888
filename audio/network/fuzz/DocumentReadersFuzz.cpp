// libFuzzer target: one input handed to every reader of stored network state
// (document file, session block, the three chunk bodies, the property-set
// component's block, an undo item). Each must fail cleanly on damage and
// never read past the input, and a document or session it takes must be
// written as one that reads back as itself: decoded, encoded, decoded and
// encoded again, the same bytes.

#include "audio/network/Component.h"
#include "audio/network/Document.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/network/PropertySet.h"
#include "framework/core/Allocator.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/core/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Vantor::Reference;

/// A component of one 32-bit value.
class Value final : public Nodal::Component {
 public:
  Value(Nodal::Core::Access& access, Vantor::Key32 key) : Component(access, key, kPersistent) {}
  void OnReset() override { mValue = 0; }
  void OnDecode(std::uint16_t, Vantor::Data::Decoder& decoder, bool) override { Vantor::Data::Decode(decoder, mValue); }
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override {
    Vantor::Data::Encode(encoder, mValue);
    return 1;
  }

 private:
  std::int32_t mValue = 0;
};

/// A document whose chunk is its components' blocks.
class Target final : public Nodal::Module {
 public:
  explicit Target(Nodal::Network& network) : Module(network, Vantor::Key32("Fuzz")) {
    new (Vantor::Heap{}) Value(GetAccess(), Vantor::Key32(1u));
    new (Vantor::Heap{})
        Nodal::PropertySet(GetAccess(), Vantor::Key32(2u));
    new (Vantor::Heap{}) Value(GetAccess(), Vantor::Key32(3u));
  }
  Vantor::WStringView OnGetFileExtension() const override { return L"fuzz"; }
  std::uint32_t OnEncodeChunk(Vantor::Data::Encoder& encoder) const override {
    for (const Nodal::Component& component : GetComponents()) component.Encode(encoder);
    return 1;
  }
  bool OnDecodeChunk(std::uint32_t, Vantor::Data::Decoder& chunk, bool, Vantor::WString&) override {
    for (Nodal::Component& component : GetComponents()) component.Decode(chunk, false);
    return true;
  }
  bool OnImportChunk(Vantor::Key32, std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override {
    return OnDecodeChunk(version, chunk, session, error);
  }
  Nodal::Core::Access& Edit() { return GetAccess(); }
};

/// The document target holds encoded as a document file, read back and
/// encoded again: the same bytes.
void CheckDocumentRoundTrip(Target& target) {
  Vantor::File::PropertySet& properties = target.GetPropertySet();
  const Vantor::Array<unsigned char> first = Nodal::Detail::EncodeDocument(target, properties);
  Vantor::File::InStream stream = Vantor::File::ReadMemory(first.GetView());
  Vantor::WString error;
  Vantor::Fuzz::Check(Nodal::Detail::OpenPreset(target, L"fuzz", stream, properties, error), "a written document reads back");
  Vantor::Fuzz::Check(Nodal::Detail::EncodeDocument(target, properties) == first.GetView(),
                      "a document read back is written as the same bytes");
}

/// The same for the session block of target.
void CheckSessionRoundTrip(Target& target) {
  Vantor::Array<unsigned char> first;
  Vantor::Data::Encoder encoder(first);
  target.Encode(encoder);
  Vantor::Data::Decoder decoder(first.GetView());
  Vantor::Fuzz::Check(target.Decode(decoder), "a written session reads back");
  Vantor::Array<unsigned char> second;
  Vantor::Data::Encoder again(second);
  target.Encode(again);
  Vantor::Fuzz::Check(second == first.GetView(), "a session read back is written as the same bytes");
}

/// The libraries, a network and one attached document, made once.
struct World {
  World() {
    Vantor::File::AquireLibrary(Vantor::AquireLibrary()).Retain();
    target = new (Vantor::Heap{}) Target(*network);
    target->Attach(network->GetRoot().GetAccess(target->Edit()));
  }

  Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Fuzz"), *fileSystem);
  Reference<Nodal::Library> library{&Nodal::AquireLibrary(*pool)};
  Reference<Nodal::Network, false> network{new (Vantor::Heap{})
                                               Nodal::Network(*pool)};
  Target* target = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  Target& target = *world.target;
  Vantor::File::PropertySet& properties = target.GetPropertySet();
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data, data + size);
  const Vantor::ArrayViewOfType<const unsigned char> view(bytes.data(), static_cast<unsigned int>(bytes.size()));
  Vantor::WString error;

  Vantor::File::InStream stream = Vantor::File::ReadMemory(view);
  if (Nodal::Detail::OpenPreset(target, L"fuzz", stream, properties, error)) CheckDocumentRoundTrip(target);

  using Reader = bool (*)(Nodal::Detail::iFileFormat&, Vantor::Key32, bool, Vantor::Data::Decoder&,
                          Vantor::File::PropertySet&, Vantor::WString&);
  for (Reader read : {Reader(&Nodal::Detail::RestoreChunkV0), Reader(&Nodal::Detail::RestoreChunkV1),
                      Reader(&Nodal::Detail::RestoreChunkV2)}) {
    Vantor::Data::Decoder decoder(view);
    read(target, target.OnGetClassID(), true, decoder, properties, error);
  }

  Vantor::Data::Decoder session(view);
  if (target.Decode(session)) CheckSessionRoundTrip(target);

  for (Nodal::Component& component : target.GetComponents()) {
    Vantor::Data::Decoder block(view);
    component.Decode(block, false);
  }

  Vantor::Array<unsigned char> item(view);
  world.network->Append(std::move(item));
  world.network->Undo();
  world.network->Redo();
  if (world.network->GetNumItem() > 16) world.network->Reset();
  // Failed restores post messages; the queue takes no more once 32 wait.
  while (!world.network->GetNextMessage().Empty()) continue;
  return 0;
}

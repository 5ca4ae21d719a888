// libFuzzer target: one input read as the stored payload of a matrix
// component and of a voice-effect component (both come from preset files and
// session state), then replayed as their undo records; processors compiled
// from whatever was read run over a voice block. Each must stay inside the
// input, bind no parameter outside the slot page and compile only
// connections the map knows.

#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/network/MatrixComponent.h"
#include "audio/network/MatrixMap.h"
#include "audio/network/MatrixProcessor.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/VoiceFXMap.h"
#include "audio/network/VoiceFXProcessor.h"
#include "framework/core/Allocator.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Vantor::Reference;

class Target final : public Nodal::Module {
 public:
  explicit Target(Nodal::Network& network) : Module(network, Vantor::Key32("Fuzz")) {}
  Vantor::WStringView OnGetFileExtension() const override { return L"fuzz"; }
  Nodal::Core::Access& Edit() { return GetAccess(); }
};

/// The libraries, a network, one document with a parameter component whose
/// allocation is the slot page between two other parameters, the two
/// components over maps of a few entries.
struct World {
  World() {
    Vantor::File::AquireLibrary(Vantor::AquireLibrary()).Retain();
    target = new (Vantor::Heap{}) Target(*network);
    target->Attach(network->GetRoot().GetAccess(target->Edit()));
    for (std::uint32_t i = 0; i < 4; ++i) {
      matrixMap->RegisterSource(Vantor::Key32(i + 1), L"Source", i % 2 == 0, i < 2, i * 16);
      matrixMap->RegisterDest(Vantor::Key32(i + 1), L"Dest", i % 2 == 0, 2.0f, 64 + i * 16);
    }
    matrixMap->RegisterDest(Vantor::Key32(5u), L"Scale", true, 128);
    for (std::uint32_t i = 0; i < 3; ++i) {
      Nodal::VoiceFX::Type& type = fxMap->AddType();
      type.key = Vantor::Key32(i + 1);
      type.parameters[0] = new (Vantor::Heap{}) Nodal::Param::Properties();
    }
    parameters = new (Vantor::Heap{}) Nodal::Param::Component(target->Edit(), Vantor::Key32(1u));
    slots = new (Vantor::Heap{}) Nodal::VoiceFX::Component(target->Edit(), *fxMap, *parameters, Vantor::Key32(2u));
    matrix = new (Vantor::Heap{}) Nodal::Matrix::Component(target->Edit(), *matrixMap, Vantor::Key32(3u));
    Nodal::Param::Properties& plain = *Vantor::Detail::NullInstance<Nodal::Param::Properties>::instance;
    allocation->AddParam(target->Edit(), 1, Vantor::Key32(10u), plain);
    slots->CreatePage(*allocation, 4);
    allocation->AddParam(target->Edit(), 8, Vantor::Key32(11u), plain);
    parameters->Populate(target->Edit(), *allocation);
  }

  Reference<Vantor::File::FileSystem> fileSystem = Vantor::File::FileSystem::Create(true);
  Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Fuzz"), *fileSystem);
  Reference<Nodal::Library> library{&Nodal::AquireLibrary(*pool)};
  Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*pool)};
  Reference<Nodal::Matrix::Map> matrixMap{new (Vantor::Heap{}) Nodal::Matrix::Map()};
  Reference<Nodal::VoiceFX::Map> fxMap{new (Vantor::Heap{}) Nodal::VoiceFX::Map(2, 4)};
  Reference<Nodal::Param::Allocation> allocation{new (Vantor::Heap{}) Nodal::Param::Allocation(10)};
  Target* target = nullptr;
  Nodal::Param::Component* parameters = nullptr;
  Nodal::VoiceFX::Component* slots = nullptr;
  Nodal::Matrix::Component* matrix = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  // A copy of exactly the input on the heap, so the sanitizer sees any read past it.
  const std::vector<unsigned char> bytes(data, data + size);
  const Vantor::ArrayViewOfType<const unsigned char> view(bytes.data(), static_cast<unsigned int>(bytes.size()));

  for (Nodal::Component* component : {static_cast<Nodal::Component*>(world.slots),
                                      static_cast<Nodal::Component*>(world.matrix)}) {
    Vantor::Data::Decoder payload(view);
    component->OnDecode(1, payload, false);
    for (bool redo : {false, true}) {
      Vantor::Data::Decoder record(view);
      component->OnUndo(record, redo);
    }
  }
  Nodal::Matrix::Component::Exported exported;
  Vantor::Data::Decoder older(view);
  Nodal::Matrix::Component::Export(older, exported);

  const Reference<Nodal::Matrix::Processor> matrix(new (Vantor::Heap{})
                                                       Nodal::Matrix::Processor(world.target->Edit(), *world.matrix));
  alignas(16) float memory[4 * 9] = {};
  for (unsigned int lane = 0; lane < 4; ++lane) matrix->Init_(memory, lane);
  matrix->Apply_(memory);
  const Reference<Nodal::VoiceFX::Processor> fx(
      new (Vantor::Heap{}) Nodal::VoiceFX::Processor(world.target->Edit(), *world.slots, 2, 44100.0f));
  // Neither neighbour of the page takes a slot's description.
  const Nodal::Param::Properties* plain = Vantor::Detail::NullInstance<Nodal::Param::Properties>::instance;
  if (&world.allocation->GetDescription(0) != plain || &world.allocation->GetDescription(9) != plain) __builtin_trap();
  return 0;
}

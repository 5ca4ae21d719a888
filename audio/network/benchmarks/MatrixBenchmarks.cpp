/*
 * Times the two routines of a compiled modulation matrix: the step applied while voices sound and
 * the initialization at a note start. A shared fixture registers a map, decodes a generated
 * connection list into a component and compiles that into a processor, all before the timed loop
 * begins. Both benchmarks then run the processor on the fixture's own voice memory and report the
 * result against the block budget.
 */
#include "audio/network/DocumentModule.h"
#include "audio/network/MatrixComponent.h"
#include "audio/network/MatrixMap.h"
#include "audio/network/MatrixProcessor.h"
#include "audio/network/benchmarks/Budget.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "framework/core/Reference.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace Nodal {
namespace {

/// A sampler-sized map: 16 sources (the first 4 fixed at note start) and 24
/// destinations, every other one scaling, in one voice block of 40 cells.
constexpr unsigned int kSources = 16;
constexpr unsigned int kDestinations = 24;

class CompiledMatrix {
 public:
  explicit CompiledMatrix(unsigned int connections) {
    Core::Access access(*Vantor::Detail::NullInstance<Module>::instance);
    for (unsigned int i = 0; i < kSources; ++i)
      mMap->RegisterSource(Vantor::Key32(i + 1), L"Source", i >= 4, i % 2 == 0, i * 16);
    for (unsigned int i = 0; i < kDestinations; ++i) {
      // Offsets are in bytes, 16 per cell of four floats. Destinations follow the sources: the
      // first is at 256 and the last at 624, ending at 640, the exact size of mMemory.
      const std::uint32_t offset = (kSources + i) * 16;
      if (i % 2)
        mMap->RegisterDest(Vantor::Key32(100 + i), L"Dest", true, offset);
      else
        mMap->RegisterDest(Vantor::Key32(100 + i), L"Dest", true, 36.0f, offset);
    }
    // Decoded, as a stored list is: AddConnection stops at 255.
    Vantor::Array<unsigned char> payload;
    Vantor::Data::Encoder encoder(payload);
    Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(connections));
    // Sources and destinations cycle separately: connection 20 joins source key 5 to destination
    // key 120. The pattern repeats after 48 connections, so the longer list contains duplicates.
    for (unsigned int i = 0; i < connections; ++i)
      Vantor::Data::Encode(encoder, Matrix::Connection{true, Vantor::Key32(i % kSources + 1),
                                                       Vantor::Key32(100 + i % kDestinations),
                                                       i % 3 == 0 ? -0.5f : 0.25f});
    Vantor::Reference<Matrix::Component> component(new (Vantor::Heap{}) Matrix::Component(access, *mMap, {}));
    Vantor::Data::Decoder decoder(payload.GetView());
    component->OnDecode(1, decoder, false);
    // The component is needed only inside this constructor; the processor compiled from it is what
    // stays for the benchmarks.
    mProcessor = new (Vantor::Heap{}) Matrix::Processor(access, *component);
    component->Detach(access);
    for (unsigned int i = 0; i < 4 * (kSources + kDestinations); ++i) mMemory[i] = 0.001f * static_cast<float>(i);
  }

  const Matrix::Processor& Get() const noexcept { return *mProcessor; }
  float* Memory() noexcept { return mMemory; }

 private:
  // Members are destroyed in reverse order, so being first keeps the libraries alive until the
  // processor and the map are gone.
  HeldLibraries mLibraries;
  Vantor::Reference<Matrix::Map> mMap{new (Vantor::Heap{}) Matrix::Map()};
  Vantor::Reference<Matrix::Processor, false> mProcessor;
  alignas(16) float mMemory[4 * (kSources + kDestinations)];
};

/// One 4-sample step of a voice block: the step destinations of four voices.
void ApplyOneStep(benchmark::State& state) {
  CompiledMatrix matrix(static_cast<unsigned int>(state.range(0)));
  const Matrix::Processor& processor = matrix.Get();
  float* memory = matrix.Memory();
  for (auto _ : state) {
    processor.Apply_(memory);
    // Makes the compiler assume the memory is read here, so the results written to it can't be
    // discarded as unused.
    benchmark::ClobberMemory();
  }
  // A 128-frame block takes 32 of these steps, so a per_block of 3200 would mean one voice block
  // spends 1% of the budget here.
  ReportBudget(state);
}
// With 8 connections only the first 8 destinations are reached; 32 are enough to reach all 24.
BENCHMARK(ApplyOneStep)->Arg(8)->Arg(32)->Arg(255);

/// One note start: every destination of one lane.
void InitOneNote(benchmark::State& state) {
  CompiledMatrix matrix(static_cast<unsigned int>(state.range(0)));
  const Matrix::Processor& processor = matrix.Get();
  float* memory = matrix.Memory();
  unsigned int lane = 0;
  for (auto _ : state) {
    processor.Init_(memory, lane);
    // Cycles through lanes 0, 1, 2, 3 and back to 0, so the timing covers the four lanes evenly.
    lane = (lane + 1) & 3;
    benchmark::ClobberMemory();
  }
  ReportBudget(state);
}
BENCHMARK(InitOneNote)->Arg(8)->Arg(32);

}  // namespace
}  // namespace Nodal

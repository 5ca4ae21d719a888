/*
 * Compiles connections into flat lists of offsets and amounts, then runs them on voice memory.
 * Compile resolves the keys once, so the audio calls need no lookup. Init_ runs the start lists
 * for one lane and Apply_ the step lists for all four. Both go through resets, adds and scales in
 * that order: routes accumulate on a neutral value, and scaling acts on the finished sum.
 */
#include "audio/network/MatrixProcessor.h"

#include <bit>
#include <cmath>

namespace Nodal::Matrix {

namespace {

using V4 = Processor::V4;
using I4 = Vantor::Vec::TypeI4;

// Memory plus offset must be 16-byte aligned, because the result is accessed as a whole vector.
V4& At(void* memory, std::uint32_t offset) noexcept {
  return *reinterpret_cast<V4*>(static_cast<unsigned char*>(memory) + offset);
}

V4 Splat(float value) noexcept { return V4{value, value, value, value}; }

/// a where mask is set, b elsewhere.
V4 Select(V4 mask, V4 a, V4 b) noexcept {
  // Works bit by bit, so each mask lane must be all ones or all zeros; anything else would mix the
  // bits of a and b.
  const I4 bits = std::bit_cast<I4>(mask);
  return std::bit_cast<V4>((std::bit_cast<I4>(a) & bits) | (std::bit_cast<I4>(b) & ~bits));
}

/// One scaling connection applied to destination value d from source value m.
template <class Scale>
V4 Scaled(const Scale& scale, V4 m, V4 d) noexcept {
  // Maps -1..1 to 0..1: -1 gives 0, 0 gives 0.5 and 1 stays 1.
  m = Select(scale.bipolar, m * Processor::st_rcp_two + Processor::st_rcp_two, m);
  m = Select(scale.invert, Vantor::Vec::kfOne - m, m);
  // Moves d towards m * d by the magnitude. With d 1, m 0.25 and magnitude 0.5 the result is 1 +
  // (0.25 - 1) * 0.5 = 0.625; magnitude 0 leaves d as it is.
  return d + (m * d - d) * scale.magnitude;
}

}  // namespace

Processor::Processor(Core::Access&, const Component& component) {
  // Later edits of the component do not reach these lists; they need a new Processor.
  Compile(component.GetMap(), component.GetConnections());
}

void Processor::Prepare_(void*) const noexcept {}

// Init_ runs the very vector arithmetic of Apply_ on the lane's value in
// every element, so a destination starts exactly where a step would put it.
void Processor::Init_(void* memory, unsigned int lane) const noexcept {
  // Writes one lane only, so the values of the other three voices stay untouched.
  for (const Reset& reset : mStartResets) At(memory, reset.destination)[lane] = reset.neutral[0];
  for (const Add& add : mStartAdds) {
    const V4 sum = Splat(At(memory, add.destination)[lane]) + add.amount * Splat(At(memory, add.source)[lane]);
    At(memory, add.destination)[lane] = sum[0];
  }
  for (const Scale& scale : mStartScales) {
    const V4 scaled =
        Scaled(scale, Splat(At(memory, scale.source)[lane]), Splat(At(memory, scale.destination)[lane]));
    At(memory, scale.destination)[lane] = scaled[0];
  }
}

void Processor::Apply_(void* memory) const noexcept {
  // Without this reset the adds and scales would pile up on the result of the previous step.
  for (const Reset& reset : mStepResets) At(memory, reset.destination) = reset.neutral;
  for (const Add& add : mStepAdds) At(memory, add.destination) += add.amount * At(memory, add.source);
  for (const Scale& scale : mStepScales)
    At(memory, scale.destination) = Scaled(scale, At(memory, scale.source), At(memory, scale.destination));
}

void Processor::Compile(const Map& map, const Vantor::Array<Connection>& connections) {
  struct Resolved {
    const Source* source;
    unsigned int destination;
    float amount;
  };
  Vantor::Array<Resolved> resolved;
  Vantor::Array<bool> steps(map.GetNumDest());
  // This pass has to finish before any list is built, since a later connection can make a
  // destination a step one. If a fixed source and then a varying one reach the same varying
  // destination, both routes must run on each step, because the reset wipes the fixed share too.
  for (const Connection& connection : connections) {
    if (!connection.IsInUse()) continue;
    const int source = map.FindSource(connection.source);
    const int destination = map.FindDest(connection.destination);
    if (source < 0 || destination < 0) continue;
    const Source& from = map.GetSource(static_cast<unsigned int>(source));
    const auto to = static_cast<unsigned int>(destination);
    resolved.Append(Resolved{&from, to, connection.amount});
    if (from.varying && map.GetDest(to).varying) steps[to] = true;
  }
  // Destinations without a route get a start reset as well, so voice code finds their neutral
  // value there.
  for (unsigned int i = 0; i < map.GetNumDest(); ++i) {
    const Dest& destination = map.GetDest(i);
    const Reset reset{Splat(destination.scaling ? 1.0f : 0.0f), destination.offset};
    mStartResets.Append(reset);
    if (steps[i]) mStepResets.Append(reset);
  }
  for (const Resolved& route : resolved) {
    const Dest& destination = map.GetDest(route.destination);
    const bool step = steps[route.destination];
    if (!destination.scaling) {
      // The amount keeps its sign here, and the source is used as it is, bipolar or not.
      const Add add{Splat(route.amount), route.source->offset, destination.offset};
      mStartAdds.Append(add);
      if (step) mStepAdds.Append(add);
      continue;
    }
    // The sign moves into the invert mask and the magnitude stays positive: -0.3 becomes invert
    // with 0.3.
    const Scale scale{route.source->bipolar ? Vantor::Vec::kTrueV4 : Vantor::Vec::kFalseV4,
                      route.amount < 0.0f ? Vantor::Vec::kTrueV4 : Vantor::Vec::kFalseV4,
                      Splat(std::fabs(route.amount)), route.source->offset, destination.offset};
    mStartScales.Append(scale);
    if (step) mStepScales.Append(scale);
  }
}

}  // namespace Nodal::Matrix

#include "instrument/engine/Normaliser.h"

#include <cmath>
#include <cstdint>

namespace Plexa::Engine {

namespace {

/// The integer nearest to x, halves to even, held inside the 32-bit range
/// (a huge or non-numeric normal must not make the conversion undefined).
std::int32_t NearestInt32(float x) noexcept {
  if (std::isnan(x)) return 0;
  const double rounded = std::nearbyint(static_cast<double>(x));
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(rounded);
}

constinit const RealNormaliser gReal{};
constinit const DiscreteNormaliser gDiscrete{};

}  // namespace

DSP::Integral32 RealNormaliser::NormalToValue(const Nodal::Param::Properties& properties, float normal) const noexcept {
  const float min = properties.GetMin().GetFloat();
  const float max = properties.GetMax().GetFloat();
  return DSP::Integral32(min + (max - min) * normal);
}

float RealNormaliser::ValueToNormal(const Nodal::Param::Properties& properties, DSP::Integral32 value) const noexcept {
  const float min = properties.GetMin().GetFloat();
  const float span = properties.GetMax().GetFloat() - min;
  // A fixed parameter would divide by zero: every value of it is the bottom.
  if (span == 0.0f) return 0.0f;
  return (value.GetFloat() - min) / span;
}

DSP::Integral32 DiscreteNormaliser::NormalToValue(const Nodal::Param::Properties& properties,
                                                  float normal) const noexcept {
  return DSP::Integral32(NearestInt32(normal * static_cast<float>(properties.GetMax().GetInt())));
}

float DiscreteNormaliser::ValueToNormal(const Nodal::Param::Properties& properties,
                                        DSP::Integral32 value) const noexcept {
  const std::int32_t max = properties.GetMax().GetInt();
  // A one-label enumeration has nowhere to go but its only value.
  if (max == 0) return 0.0f;
  return static_cast<float>(value.GetInt()) / static_cast<float>(max);
}

namespace Detail {

const Normaliser* const gNormalisers[4] = {&gReal, &gDiscrete, &gDiscrete, &gDiscrete};

const Normaliser& GetNormaliser(const Nodal::Param::Properties& properties) noexcept {
  return *gNormalisers[properties.GetType() & 3];
}

}  // namespace Detail

}  // namespace Plexa::Engine

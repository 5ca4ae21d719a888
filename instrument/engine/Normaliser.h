#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/ParamProperties.h"

namespace Plexa::Engine {

namespace Detail {

/// Converts a parameter's values to and from the normalised range 0..1 that
/// controllers and host automation speak. Stateless: one instance serves
/// every parameter of its kinds. Any thread, no allocation, no lock.
class Normaliser {
 public:
  virtual DSP::Integral32 NormalToValue(const Nodal::Param::Properties& properties, float normal) const noexcept = 0;
  virtual float ValueToNormal(const Nodal::Param::Properties& properties, DSP::Integral32 value) const noexcept = 0;

 protected:
  ~Normaliser() = default;
};

}  // namespace Detail

/// Real parameters: min + (max - min) x normal, and back; nothing clamped.
/// A parameter whose minimum equals its maximum has the normal 0.
class RealNormaliser final : public Detail::Normaliser {
 public:
  DSP::Integral32 NormalToValue(const Nodal::Param::Properties& properties, float normal) const noexcept override;
  float ValueToNormal(const Nodal::Param::Properties& properties, DSP::Integral32 value) const noexcept override;
};

/// Integer, enumeration and bool parameters: 0..1 maps to 0..max (the
/// minimum plays no part), to the nearest integer with halves to even. A
/// maximum of 0 (a one-label enumeration) has the normal 0.
class DiscreteNormaliser final : public Detail::Normaliser {
 public:
  DSP::Integral32 NormalToValue(const Nodal::Param::Properties& properties, float normal) const noexcept override;
  float ValueToNormal(const Nodal::Param::Properties& properties, DSP::Integral32 value) const noexcept override;
};

namespace Detail {

/// The normaliser of each parameter type (Nodal::Param::Properties::Type):
/// real, integer, enumeration, bool.
extern const Normaliser* const gNormalisers[4];

/// The normaliser for properties' type.
const Normaliser& GetNormaliser(const Nodal::Param::Properties& properties) noexcept;

}  // namespace Detail

}  // namespace Plexa::Engine

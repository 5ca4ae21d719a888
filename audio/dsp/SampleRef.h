#pragma once

#include "audio/dsp/Sample.h"
#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"

#include <cstdint>

namespace DSP {

/// A sample put on a drag or in a list of samples: the retained sample and
/// the part of it meant, from start for length frames. The whole sample is
/// start 0, length kAll, which is how every drag source fills it.
struct SampleRef {
  static constexpr std::uint32_t kAll = 0xFFFFFFFFu;

  Vantor::Reference<Sample> sample;
  std::uint64_t start = 0;
  std::uint32_t length = kAll;
};

/// The payload type of a drag of samples: a boxed array of references.
using SampleRefs = Vantor::ObjectOf<Vantor::Array<SampleRef>>;

}  // namespace DSP

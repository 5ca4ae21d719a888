#pragma once

#include "framework/system/Vec.h"

// Lane constants the sampler's real-time stages share (the same value in all
// four lanes), loaded as whole vectors instead of being built per use. They
// are constant-initialised, so they hold their values before any audio runs.

namespace DSP::Detail {

template <class T>
struct Constants;

template <>
struct Constants<Vantor::Vec::TypeV4> {
  static const Vantor::Vec::TypeV4 f_one;         ///< 1.0 (0x3F800000)
  static const Vantor::Vec::TypeV4 f_minus_one;   ///< -1.0 (0xBF800000)
  static const Vantor::Vec::TypeV4 f_two;         ///< 2.0
  static const Vantor::Vec::TypeV4 f_four;        ///< 4.0 (0x40800000)
  static const Vantor::Vec::TypeV4 f_rcp_three;   ///< the float nearest 1/3 (0x3EAAAAAB)
  static const Vantor::Vec::TypeV4 f_rcp_four;    ///< 0.25
  static const Vantor::Vec::TypeV4 f_rcp_twelve;  ///< the float nearest 1/12 (0x3DAAAAAB)
  /// Milliseconds per normalised envelope time to the fourth.
  static const Vantor::Vec::TypeV4 f_tenthousand;
};

}  // namespace DSP::Detail

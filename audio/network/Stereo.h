#pragma once

namespace DSP {

/// A left and right pair: one stereo frame of T, or over four-lane vectors
/// the stereo frames of four voices.
template <class T>
struct Stereo {
  T left;
  T right;
};

}  // namespace DSP

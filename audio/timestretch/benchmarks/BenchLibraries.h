/*
 * Gives the benchmarks their common ground: libraries held over a temporary caches folder, and
 * synthetic audio that depends only on its length and seed, so runs work on equal input.
 */
#pragma once

#include "audio/timestretch/Library.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/system/Library.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace Chrona::Benchmarks {

/// The platform and time-stretch libraries over a caches folder of its own.
class Libraries {
 public:
  Libraries() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/kerf-chrona-bench-XXXXXX";
    mRoot = mkdtemp(pattern);
    setenv("KERF_FOLDER_CACHES", (mRoot + "/").c_str(), 1);
    mSystem = &Vantor::System::AquireLibrary();
    mChrona = Chrona::AquireLibrary();
  }
  Library& Get() const { return static_cast<Library&>(*mChrona); }
  ~Libraries() {
    // Both references are dropped before the folder is deleted; mCore, declared ahead of them, is
    // released last, after this body.
    mChrona = nullptr;
    mSystem = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }

 private:
  std::string mRoot;
  Vantor::Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object, false> mSystem;
  Vantor::Reference<Vantor::Object, false> mChrona;
};

inline std::vector<float> Noise(unsigned int frames, unsigned int seed) {
  std::minstd_rand random(seed);
  std::vector<float> plane(frames);
  // The generator yields 1 to 2147483646, so values lie between -0.5 and 0.5.
  for (float& value : plane) value = static_cast<float>(random()) / 2147483647.0f - 0.5f;
  return plane;
}

/// Noise hits that decay over a tenth of a second, four a second.
inline std::vector<float> Drums(unsigned int frames, unsigned int seed) {
  std::vector<float> plane = Noise(frames, seed);
  // The remainder restarts the decay every 11025 frames; a hit ends near exp(-2.5), about 0.08 of
  // its start.
  for (unsigned int i = 0; i < frames; ++i) plane[i] *= std::exp(-static_cast<float>(i % 11025) / 4410.0f);
  return plane;
}

}  // namespace Chrona::Benchmarks

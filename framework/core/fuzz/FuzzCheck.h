#pragma once

#include <cstdio>
#include <cstdlib>

// The invariants the fuzz targets check besides "does not crash". A broken
// one aborts, so libFuzzer keeps the input that broke it.

namespace Vantor::Fuzz {

/// Ends the run with what went wrong unless ok.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

}  // namespace Vantor::Fuzz

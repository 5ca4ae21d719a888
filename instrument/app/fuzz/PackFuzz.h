#pragma once

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/app/SoundPack.h"

#include <cstddef>

// What the sound-pack targets share: the libraries the pack code needs, and
// a walk of a whole content tree that checks it is no larger than the bytes
// it came from.

namespace Plexa::Fuzz {

/// The core and file libraries, held for the whole run.
inline void HoldLibraries() {
  static const bool held = [] {
    Vantor::File::AquireLibrary(Vantor::AquireLibrary()).Retain();
    return true;
  }();
  (void)held;
}

/// The nodes below node, every folder populated (twice: the second adds nothing).
inline std::size_t CountTree(SoundPack::Index& node) {
  node.Populate();
  const unsigned int children = node.GetCount();
  node.Populate();
  Vantor::Fuzz::Check(node.GetCount() == children, "a second populate adds nothing");
  std::size_t count = 0;
  for (SoundPack::Index& child : node) {
    Vantor::Fuzz::Check(child.IsFolder() || child.GetCount() == 0, "files have no children");
    count += 1 + CountTree(child);
  }
  return count;
}

/// Walks the tree of bytes and checks that every node took bytes of its own.
inline void CheckTree(SoundPack::Index& root, std::size_t bytes) {
  // A file name takes at least 6 bytes, a folder record 10.
  Vantor::Fuzz::Check(CountTree(root) <= bytes / 6, "every node is read from bytes of its own");
}

}  // namespace Plexa::Fuzz

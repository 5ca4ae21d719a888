#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX::Benchmarks {

/// A root with a chain of kDepth objects below it; the deepest is the leaf.
template <int kDepth>
struct ObjectChain {
  ObjectChain() {
    Object* parent = root.Get();
    for (int i = 0; i < kDepth; ++i) {
      Object* child = new (Vantor::Heap{}) Object();
      child->SetParent(*parent);
      parent = child;
    }
    leaf = parent;
  }
  Reference<Object> root{new (Vantor::Heap{}) Object()};
  Object* leaf = nullptr;
};

}  // namespace Vantor::GLX::Benchmarks

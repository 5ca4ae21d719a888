/*
 * Answers for modules that declare no drum map with one shared object that ignores focus changes.
 */
#include "instrument/engine/iDrumMap.h"

namespace Plexa::Engine {

namespace {

class NullDrumMap final : public iDrumMap {
 public:
  // Unlinks listeners still attached at destruction; the loop ends because Remove drops the head.
  ~NullDrumMap() {
    while (Listener* listener = GetFirst()) Remove(*listener);
  }
  KeyRange GetKeyRange() const override { return {0, 255}; }
  void SetFocus(Vantor::Key32) override {}
  Vantor::Key32 GetFocus() const override { return Vantor::Key32(); }
  Vantor::Array<Element> GetElements() const override { return {}; }
};

}  // namespace

iDrumMap& iDrumMap::GetNull() noexcept {
  static NullDrumMap null;
  return null;
}

}  // namespace Plexa::Engine

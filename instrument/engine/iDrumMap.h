#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"

#include <cstdint>

namespace Plexa::Engine {

/// A module's keyed list of elements (the slices of a kit) for the
/// framework's drum-map views, with a focus that its signal announces with
/// the new focus key. A module declares it (InterfaceObject.h); one that
/// does not answers with the null drum map.
class iDrumMap : public Vantor::Signal<Vantor::Key32> {
 public:
  struct Element {
    Vantor::Key32 key;
    Vantor::WString label;
    Vantor::Reference<Vantor::Object> object;
  };
  /// The first key and how many keys follow.
  struct KeyRange {
    std::uint8_t first;
    std::uint8_t count;
  };

  virtual KeyRange GetKeyRange() const = 0;
  virtual void SetFocus(Vantor::Key32 key) = 0;
  virtual Vantor::Key32 GetFocus() const = 0;
  /// A new list of the elements.
  virtual Vantor::Array<Element> GetElements() const = 0;

  /// The drum map of a module without one: keys 0 to 254, no focus, no elements.
  static iDrumMap& GetNull() noexcept;

 protected:
  ~iDrumMap() = default;
};

}  // namespace Plexa::Engine

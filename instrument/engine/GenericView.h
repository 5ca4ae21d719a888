#pragma once

namespace Plexa::Engine {

/// A read-only indexed list of T, for views that show a module's items
/// without knowing how the module keeps them.
template <class T>
class GenericView {
 public:
  virtual unsigned int GetNumItem() const = 0;
  /// The item at index, which must be below GetNumItem.
  virtual T operator[](unsigned int index) const = 0;

 protected:
  ~GenericView() = default;
};

}  // namespace Plexa::Engine

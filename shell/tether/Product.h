#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Signal.h"
#include "framework/core/file/PropertySet.h"

namespace tether {

/// The product record the shell and the service client share: the product's
/// id and names and its persistent settings, in which the client keeps the
/// sign-in entry. The shell derives its product from it and registers it
/// with the library (RegisterProduct); until then, and wherever no product
/// is registered, the null product (an empty record) stands in.
class Product : public Vantor::Data::Dynamic, public Vantor::Signal<unsigned int> {
  VANTOR_OBJECT_CLASS(Product, Vantor::Data::Dynamic, "tether::Product")
 public:

  using Object::operator new;
  using Object::operator delete;

  /// Takes the product's settings over from settings, which is left empty.
  explicit Product(Vantor::File::PropertySet&& settings) : mSettings(std::move(settings)) {}

  virtual unsigned int GetID() const = 0;
  virtual const Vantor::CString& GetVendor() const = 0;
  virtual const Vantor::CString& GetName() const = 0;

  /// The product's persistent settings; the shell keeps them on disk.
  Vantor::File::PropertySet& GetSettings() noexcept { return mSettings; }

 private:
  Vantor::File::PropertySet mSettings;
};

}  // namespace tether

namespace Vantor::Detail {
/// The library's null product (tether::Library::Null).
template <>
tether::Product* NullInstance<tether::Product>::instance;
}  // namespace Vantor::Detail

#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/core/resources/Item.h"
#include "shell/tether/Configuration.h"
#include "shell/tether/HttpRequest.h"
#include "shell/tether/Product.h"

// The service client's process-wide state. The shell acquires the library
// while it starts, before any other call of the client, and registers its
// product with it; every web-API request and account call keeps its state
// here. Main thread only; there is no lock.

namespace tether {

/// The one library of the process, a lazily built singleton in static
/// storage. Products registered with it are its children; others may file
/// objects of their own among them (the library never reads those).
class Library : public Vantor::Data::Dynamic {
  VANTOR_OBJECT_CLASS(Library, Vantor::Data::Dynamic, "tether::Library")
 public:

  /// The names of the product's two settings stores.
  static constexpr wchar_t kPrefs[] = L"prefs";
  static constexpr wchar_t kRegistry[] = L"registry";

  using Requests = Vantor::Array<Vantor::Reference<Detail::HttpRequest>>;

  /// The product that stands wherever none is registered: id 0, no names,
  /// empty settings of the binary format.
  class Null final : public Product {
   public:
    Null();
    unsigned int GetID() const override { return 0; }
    const Vantor::CString& GetVendor() const override { return mNoName; }
    const Vantor::CString& GetName() const override { return mNoName; }

   private:
    Vantor::CString mNoName;
  };

  Library(Vantor::Object& owner, const Configuration& configuration);
  ~Library() override;
  /// Destroys the library in its static storage; a later AquireLibrary builds a new one.
  void OnDelete() const override;

  const Configuration& GetConfiguration() const noexcept { return mConfiguration; }

  /// The current product: the last one registered, else the null product.
  Product& GetProduct() const noexcept { return *mProduct; }
  /// Files product among the children under its id and makes it the current one.
  void RegisterProduct(Product& product);

  /// The signed-in user's id as last read from the sign-in; 0 while not read.
  unsigned int GetUserIDCache() const noexcept { return mUserID; }
  void SetUserIDCache(unsigned int id) noexcept { mUserID = id; }

  /// The web-API requests in flight, oldest first; each is held until the
  /// main thread has finished it.
  Requests& GetRequests() noexcept { return mRequests; }

 private:
  friend struct Vantor::Detail::NullInstance<Product>;

  Vantor::Reference<Vantor::Object> mOwner;
  Configuration mConfiguration;
  Null mNull;
  Vantor::Reference<Product> mProduct;
  unsigned int mUserID = 0;
  Requests mRequests;
  bool mTrusts = false;
};

/// The library, built by the first call with a copy of configuration and a
/// retain of owner (which therefore outlives it; the shell passes the file
/// library); later calls return it and ignore their arguments. The caller
/// retains the result and releases it when done. Main thread.
Vantor::Object& AquireLibrary(Vantor::Object& owner, const Configuration& configuration);

/// The library's copy of its configuration. Only while the library exists.
const Configuration& GetConfiguration();

namespace Detail {

/// Whether the library exists.
bool LibraryExists() noexcept;
/// The library; only while it exists.
Library& GetLibrary() noexcept;

/// The host of the web service in plain text, unscrambled afresh; empty
/// while no library exists or none is set.
Vantor::CString GetServer();
/// The endpoint path of the account and custom calls, likewise.
Vantor::CString GetLoginURL();
/// The content of an embedded item as narrow text, unscrambled (and
/// unpacked) with the item's own key.
Vantor::CString GetString(const Vantor::Resources::Item& item);

}  // namespace Detail

}  // namespace tether

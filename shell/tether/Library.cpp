#include "shell/tether/Library.h"

#include "framework/core/Scrambler.h"
#include "framework/core/file/Log.h"
#include "framework/core/resources/Extract.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/HTTP.h"

#include <new>
#include <utility>

namespace tether {

using namespace Vantor;

namespace {

/// The library's static storage: its address, and so that of the null
/// product, is fixed from start-up, while the library exists only between
/// AquireLibrary and its last release.
union Storage {
  constexpr Storage() noexcept : none() {}
  ~Storage() {}

  char none;
  Library library;
};

constinit Storage gStorage;
bool gAwake = false;

/// Every operation of the client reaches the library through this pointer.
Library* const library = &gStorage.library;

CString Unscramble(unsigned int key, ArrayViewOfType<const unsigned char> stored) {
  Array<unsigned char> bytes(stored);
  Data::EncryptDecrypt32(key, bytes);
  return CString(CStringView(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()));
}

}  // namespace

Library::Null::Null() : Product(File::PropertySet(File::ibinary)) {}

Library::Library(Object& owner, const Configuration& configuration)
    : mOwner(owner), mConfiguration(configuration), mProduct(mNull) {
  if (!mConfiguration.trustedCertificates.Empty()) {
    System::HTTP::SetTrustedCertificates(mConfiguration.trustedCertificates);
    mTrusts = true;
  }
  Debug::Detail::Print(File::log, Debug::kLogTrace, "Library");
}

Library::~Library() {
  gAwake = false;
  RemoveAll(Vantor::Detail::TypeIndexOf<Product>());
  // Newest first; a request nobody else holds ends here, after its transfer.
  while (!mRequests.Empty()) {
    Reference<Detail::HttpRequest> request = std::move(mRequests.GetLast());
    mRequests.Pop();
  }
  mProduct = &mNull;
  if (mTrusts) System::HTTP::SetTrustedCertificates(WStringView());
  Debug::Detail::Print(File::log, Debug::kLogTrace, "/Library");
  // The other children go before the members, so that the owner goes last.
  Clear();
}

void Library::OnDelete() const { const_cast<Library*>(this)->~Library(); }

void Library::RegisterProduct(Product& product) {
  Data::Detail::Setter<Product>::Set(*this, Key32(product.GetID()), product);
  mProduct = &product;
}

Object& AquireLibrary(Object& owner, const Configuration& configuration) {
  if (!gAwake) {
    ::new (static_cast<void*>(library)) Library(owner, configuration);
    gAwake = true;
    library->SetOnHeap(Vantor::Detail::GetGlobalAllocator());
  }
  return *library;
}

const Configuration& GetConfiguration() { return library->GetConfiguration(); }

namespace Detail {

bool LibraryExists() noexcept { return gAwake; }

Library& GetLibrary() noexcept { return *library; }

CString GetServer() {
  if (!gAwake) return CString();
  const Configuration& configuration = library->GetConfiguration();
  return Unscramble(configuration.serverKey, configuration.server);
}

CString GetLoginURL() {
  if (!gAwake) return CString();
  const Configuration& configuration = library->GetConfiguration();
  return Unscramble(configuration.serverKey, configuration.loginURL);
}

CString GetString(const Resources::Item& item) {
  const Array<unsigned char> bytes = Resources::Extract(item);
  return CString(CStringView(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()));
}

}  // namespace Detail

}  // namespace tether

namespace Vantor::Detail {
template <>
constinit tether::Product* NullInstance<tether::Product>::instance = &tether::gStorage.library.mNull;
}  // namespace Vantor::Detail

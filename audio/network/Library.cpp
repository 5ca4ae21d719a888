#include "audio/network/Library.h"

#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamTransaction.h"
#include "audio/network/Stream.h"
#include "audio/network/Transaction.h"
#include "framework/core/Compare.h"
#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Singleton.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Nodal {

namespace {

using DSP::Integral32;
using Vantor::Detail::NullInstance;

/// A member that is what each of kPointers points at for its whole life, so
/// the members built after it find it there.
template <class T, auto&... kPointers>
class Published {
 public:
  template <class... Arguments>
  explicit Published(Arguments&&... arguments) : mObject(std::forward<Arguments>(arguments)...) {
    ((kPointers = &mObject), ...);
  }
  ~Published() { ((kPointers = nullptr), ...); }

  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  T& Get() noexcept { return mObject; }

 private:
  T mObject;
};

/// The stream that nothing reads or writes.
class NullStream final : public Core::Stream {
  VANTOR_OBJECT_CLASS(NullStream, Core::Stream, "Nodal::Library::NullStream")
 public:
  void OnSetVariable(Vantor::Key32, Integral32) override {}
};

/// A module of the null network in no module tree, so nothing done to it is recorded.
class NullModule final : public Module {
  VANTOR_OBJECT_CLASS(NullModule, Module, "Nodal::Library::NullModule")
 public:
  explicit NullModule(Network& network) : Module(network, Vantor::Key32()) {}

  Vantor::WStringView OnGetFileExtension() const override { return {}; }
  Core::Access& Edit() noexcept { return GetAccess(); }
};

/// One parameter: the empty key, the null description, page mask 0.
class NullAllocation final : public Param::Allocation {
 public:
  NullAllocation(Core::Access& access, Param::Properties& description) : Allocation(1) {
    AddParam(access, 0, Vantor::Key32(), description);
  }
};

/// The null parameter component: it keeps the null allocation whatever it
/// is given, so it never owns a real module's values.
class ParameterSet final : public Param::Component {
  VANTOR_OBJECT_CLASS(ParameterSet, Param::Component, "Nodal::Library::ParameterSet")
 public:
  explicit ParameterSet(Core::Access& access) : Component(access, Vantor::Key32()) { Populate(access, Null()); }

  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool) override {
    Component::OnDecode(version, decoder, false);
  }
  void Populate(Core::Access& access, Param::Allocation&) override { Component::Populate(access, Null()); }

 private:
  static Param::Allocation& Null() noexcept { return *NullInstance<Param::Allocation>::instance; }
};

/// The pool of the AquireLibrary call that builds the library.
Vantor::File::ResourcePool* gPool = nullptr;

class LibraryImpl : public Library {
 protected:
  LibraryImpl();

 private:
  Published<Param::Formatter, kAsReal> mReal{Param::FromValue(&FromReal), Param::ToValue(&ToReal)};
  Published<Param::Formatter, kAsPercent> mPercent{Param::FromValue(&FromPercent), Param::ToValue(&ToPercent)};
  Published<Param::Formatter, Detail::kAsInteger> mInteger{Param::FromValue(&FromInt), Param::ToValue(&ToInt)};
  Published<Param::Formatter, Detail::kAsBool> mBool{Param::FromValue(&FromBool), Param::ToValue(&ToBool)};
  TransactionContext mContext{kContextLibrary};
  Published<Internal::TransactionArchive, NullInstance<Internal::TransactionArchive>::instance> mArchive;
  Published<NullStream, NullInstance<Core::Stream>::instance> mStream;
  Published<Network, NullInstance<Network>::instance> mNetwork{*gPool};
  Published<NullModule, NullInstance<Module>::instance> mModule{mNetwork.Get()};
  Published<Param::Properties, NullInstance<Param::Properties>::instance> mProperties;
  Published<NullAllocation, NullInstance<Param::Allocation>::instance> mAllocation{mModule.Get().Edit(),
                                                                                   mProperties.Get()};
  Published<ParameterSet, NullInstance<Param::Component>::instance, NullInstance<Component>::instance> mParameterSet{
      mModule.Get().Edit()};
  Published<Param::Component::View, NullInstance<Param::Component::View>::instance> mView{mParameterSet.Get()};
  Published<Param::Component::Transaction, NullInstance<Component::Record>::instance,
            NullInstance<Param::Component::Transaction>::instance>
      mTransaction{mParameterSet.Get(), std::uint16_t{0}, true};
  // The null transaction keeps the null network's transaction open, which
  // pushed its own context value: outside every transaction the thread
  // still sees the library's.
  TransactionContext mOutside{kContextLibrary};
};

LibraryImpl::LibraryImpl() = default;

using TheLibrary = Vantor::Detail::The<LibraryImpl>;

}  // namespace

void Library::FromReal(Integral32 value, Vantor::WString& text) { text = Vantor::ToWString(value.GetFloat(), 3); }

Integral32 Library::ToReal(Vantor::WStringView text) { return Integral32(Vantor::ToFloat(text)); }

void Library::FromPercent(Integral32 value, Vantor::WString& text) {
  text = Vantor::ToWString(value.GetFloat() * 100.0f, 1);
  text.Append(Vantor::WStringView(kPercent));
}

Integral32 Library::ToPercent(Vantor::WStringView text) { return Integral32(Vantor::ToFloat(text) * 0.01f); }

void Library::FromInt(Integral32 value, Vantor::WString& text) { text = Vantor::ToWString(value.GetInt()); }

Integral32 Library::ToInt(Vantor::WStringView text) {
  // Limited first: a number beyond the 32-bit range has no integer to convert to.
  const double nearest =
      std::clamp(std::nearbyint(static_cast<double>(Vantor::ToFloat(text))), -2147483648.0, 2147483647.0);
  return Integral32(static_cast<std::int32_t>(nearest));
}

void Library::FromBool(Integral32 value, Vantor::WString& text) {
  text = (value.GetBits() & 0xFFu) != 0 ? L"On" : L"Off";
}

Integral32 Library::ToBool(Vantor::WStringView text) {
  constexpr Vantor::CaseInsensitive kLess;
  const Vantor::WStringView on(L"on");
  return Integral32(text.GetSize() == 2 && !kLess(text, on) && !kLess(on, text) ? 1 : 0);
}

Library& AquireLibrary(Vantor::File::ResourcePool& pool) {
  gPool = &pool;
  Library& library = TheLibrary::Aquire();
  gPool = nullptr;
  return library;
}

}  // namespace Nodal

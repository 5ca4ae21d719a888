#include "framework/core/file/Library.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Singleton.h"
#include "framework/core/Tokeniser.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Lock.h"
#include "framework/core/file/RIFF.h"

#include <new>

namespace Vantor::File {

namespace {

/// A dynamic object that never holds real data: every store files the null object.
class NullDynamic final : public Data::Dynamic {
 public:
  void OnStoreObject(Address address, Reference<Object>& object) override {
    object = &Vantor::Detail::gNullObject;
    Dynamic::OnStoreObject(address, object);
  }
};

class NullRiffChunk final : public Detail::RIFF_Writer::Chunk {
 public:
  using Detail::RIFF_Writer::Chunk::Chunk;
  ~NullRiffChunk() override = default;
};

class NullLocator final : public FileSystem::Locator {
 public:
  bool OnOpen(WString&, InStream&, std::uint64_t&) const override { return false; }
  /// The null locator stands for itself in any file system.
  virtual const NullLocator& Clone(FileSystem&) const { return *this; }
};

/// What the file library owns, built in this order and destroyed in reverse.
struct Members {
  explicit Members(Object& kept) : library(kept) {}

  Reference<Object> library;
  NullDynamic dynamic;
  ObjectOf<Array<unsigned char>> bytes;
  Detail::Lock lock;
  Detail::Tokeniser::Token token;
  // The chunk only keeps the writer's address.
  NullRiffChunk chunk{writer};
  Detail::RIFF_Writer writer;
  FileSystem fileSystem{Reference<System::CriticalSection>()};
  NullLocator locator;
  ObjectOf<Array<CString>> strings;
  PropertySheet::StringFormat stringFormat;
  PropertySheet::TypedFormat typedFormat;
};

/// The members' storage, apart from the library object so that their
/// addresses are constants: the null instances point here from start-up.
union Storage {
  constexpr Storage() noexcept : none() {}
  ~Storage() {}

  char none;
  Members members;
};

constinit Storage gStorage;

/// The argument of the AquireLibrary that builds the library.
Object* gKept = nullptr;

/// kStandard: the typed format's builder, reached through the format, which
/// exists only while the library does.
class StandardInterface final : public PropertySheet::Interface {
 public:
  constexpr StandardInterface() noexcept = default;

  bool Begin(Data::Dynamic& root) const override { return Builder().Begin(root); }
  void End(Data::Dynamic& root) const override { Builder().End(root); }
  PropertySheet::Item CreateObject(PropertySheet::Stack stack, CStringView type, CStringView name) const override {
    return Builder().CreateObject(stack, type, name);
  }
  const Interface& GetInterface(const PropertySheet::Item& item) const override { return Builder().GetInterface(item); }
  PropertySheet::Item CreateArray(PropertySheet::Stack stack, CStringView type, TokenType tokenType,
                                  const Array<CStringView>& texts, bool bracketed) const override {
    return Builder().CreateArray(stack, type, tokenType, texts, bracketed);
  }
  PropertySheet::Item CreateArray(PropertySheet::Stack stack, CStringView type,
                                  const Array<PropertySheet::Item>& items) const override {
    return Builder().CreateArray(stack, type, items);
  }
  PropertySheet::Item CreateObject(PropertySheet::Stack stack, CStringView type, CStringView name,
                                   Data::Dynamic& arguments) const override {
    return Builder().CreateObject(stack, type, name, arguments);
  }
  PropertySheet::Item CreateValue(PropertySheet::Stack stack, CStringView type, TokenType tokenType,
                                  CStringView text) const override {
    return Builder().CreateValue(stack, type, tokenType, text);
  }
  void Store(PropertySheet::Stack stack, TokenType keyType, CStringView key, PropertySheet::Item& item) const override {
    Builder().Store(stack, keyType, key, item);
  }

 private:
  static const Interface& Builder() noexcept { return gStorage.members.typedFormat.GetBuilder(); }
};

constinit const StandardInterface gStandard;

/// The core's own types have no null instance declared for them, so their
/// pointers are set here during start-up instead of being constants: code
/// that runs earlier in start-up still finds none.
[[maybe_unused]] const bool gCoreNullInstancesSet = [] {
  Vantor::Detail::NullInstance<Data::Dynamic>::instance = &gStorage.members.dynamic;
  Vantor::Detail::NullInstance<ObjectOf<Array<unsigned char>>>::instance = &gStorage.members.bytes;
  Vantor::Detail::NullInstance<ObjectOf<Array<CString>>>::instance = &gStorage.members.strings;
  Vantor::Detail::NullInstance<Detail::Tokeniser::Token>::instance = &gStorage.members.token;
  return true;
}();

}  // namespace

/// The file library; its members live in gStorage.
class Library : public Object {
  VANTOR_OBJECT_CLASS(Library, Object, "File::Library")
 public:
  Library() { ::new (static_cast<void*>(&gStorage.members)) Members(*gKept); }
  ~Library() override { gStorage.members.~Members(); }

  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

Object& AquireLibrary(Object& library) {
  if (!Vantor::Detail::The<Library>::IsAwake()) gKept = &library;
  return Vantor::Detail::The<Library>::Aquire();
}

}  // namespace Vantor::File

namespace Vantor::File::PropertySheet {

constinit const StringFormat& kStringFormat = gStorage.members.stringFormat;
constinit const TypedFormat& kStandardFormat = gStorage.members.typedFormat;
constinit const Interface& kStandard = gStandard;

}  // namespace Vantor::File::PropertySheet

namespace Vantor::Detail {
template <>
constinit File::Detail::Lock* NullInstance<File::Detail::Lock>::instance = &File::gStorage.members.lock;
template <>
constinit File::Detail::RIFF_Writer* NullInstance<File::Detail::RIFF_Writer>::instance = &File::gStorage.members.writer;
template <>
constinit File::Detail::RIFF_Writer::Chunk* NullInstance<File::Detail::RIFF_Writer::Chunk>::instance =
    &File::gStorage.members.chunk;
template <>
constinit File::FileSystem* NullInstance<File::FileSystem>::instance = &File::gStorage.members.fileSystem;
template <>
constinit File::FileSystem::Locator* NullInstance<File::FileSystem::Locator>::instance =
    &File::gStorage.members.locator;
}  // namespace Vantor::Detail

#pragma once

#include "framework/core/Library.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tokeniser.h"
#include "framework/script/Bindings.h"
#include "framework/script/ContextImpl.h"
#include "framework/script/EnvironmentImpl.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/String.h"
#include "framework/system/CriticalSection.h"

#include <cstdint>
#include <new>

namespace Vantor::VM {

/// The process-wide singleton behind the script language: the null
/// instances every compilation and run share, the two tokenisers the
/// compiler reads with, and the table of class records of script-defined
/// classes with the lock that guards it. AquireLibrary builds it; hold a
/// reference while scripts are used. When the last reference goes it is
/// destroyed in place, and a later AquireLibrary builds it again in the same
/// storage, so the null-instance pointers stay valid across rebuilds.
class Library : public Object {
  VANTOR_OBJECT_CLASS(Library, Object, "VM::Library")
 public:
  Library();
  ~Library() override;

  /// The recycling allocator the tokenisers and the parser allocate from;
  /// script threads compile at once, so it keeps free lists per thread.
  Vantor::Detail::Allocator& GetAllocator() noexcept { return *mParsingAllocator; }
  /// The system's null String: empty text, the empty key.
  String& GetEmptyString() noexcept { return mEmpty; }
  /// One double quote, key 177607.
  String& GetQuoteString() noexcept { return mQuote; }
  const File::Detail::Tokeniser& GetScriptTokeniser() const noexcept { return mScriptTokeniser; }
  const File::Detail::Tokeniser& GetDirectiveTokeniser() const noexcept { return mDirectiveTokeniser; }
  System::CriticalSection& GetCriticalSection() noexcept { return *mLock; }
  Detail::ExecutableImpl& GetNullExecutable() noexcept { return mNullExecutable; }
  /// The null environment: its own registry and "Fn", nothing else.
  TBindings& GetNullEnvironment() noexcept { return mNullEnvironment; }
  /// The context of the null executable: it runs nothing.
  Context& GetNullContext() noexcept { return mNullContext; }

  /// The class record for (id, name), made on first request, under the lock.
  const ObjectClass& AquireObjectRTTI(const ObjectClass& parent, std::uint64_t id, CStringView name);

 private:
  /// One script-defined class: its record key, the id cell its class record
  /// points at, what the record was asked for, and the record built in place.
  struct ClassRecord {
    unsigned int key = 0;
    unsigned int typeIndex = 0;
    std::uint64_t id = 0;
    CString name;
    alignas(ObjectClass) unsigned char bytes[sizeof(ObjectClass)];

    const ObjectClass& GetClass() const noexcept { return *std::launder(reinterpret_cast<const ObjectClass*>(bytes)); }
  };
  /// Nodes of their own, so a class record never moves once made.
  using ClassTable = Sequence<unsigned int, ClassRecord>;

  /// Points the null instances at this library's members before the
  /// registry below is built (it files the null String).
  struct NullInstances {
    explicit NullInstances(Library& library) noexcept;
  };

  static unsigned int RecordKey(std::uint64_t id, CStringView name) noexcept;

  Reference<Vantor::Library, false> mCore;
  Reference<Vantor::Detail::Allocator, false> mAllocator;
  Vantor::Detail::Allocator* mParsingAllocator;
  String mEmpty;
  String mQuote;
  NullInstances mNullInstances;

 public:
  /// The null registry: the core types and nothing else.
  Detail::Bindings NullBindings;

 private:
  File::Detail::Tokeniser mScriptTokeniser;
  File::Detail::Tokeniser mDirectiveTokeniser;
  Detail::EnvironmentImpl mNullEnvironment;
  /// Over the null registry, with no code and one empty source path.
  Detail::ExecutableImpl mNullExecutable;
  Detail::ContextImpl mNullContext;
  ClassTable mClasses;
  Reference<System::CriticalSection> mLock;
};

/// The script library, built when none exists; the caller gets no reference.
Library& AquireLibrary();

}  // namespace Vantor::VM

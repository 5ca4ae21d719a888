/*
 * Builds the shared state of the script runtime and hands out class records for script-defined
 * classes. The constructor sets up the null objects in dependency order, then loads two separate
 * keyword sets into the tokenisers. A class request goes from the free function through the
 * singleton to the member function, which hashes id and name and probes the table under the lock.
 * Records are added but not removed here, so a returned reference lasts as long as the library.
 */
#include "framework/script/Library.h"

#include "framework/core/Singleton.h"
#include "framework/script/ObjectRTTI.h"

namespace Vantor::VM {

namespace {

/// The words the script tokeniser reports as keywords ("object" twice: the
/// set keeps it once, 33 keys in all).
constexpr const char* kScriptKeywords[] = {
    "namespace", "template", "interface", "impl",  "object",  "struct",   "object", "return",  "static",
    "const",     "auto",     "for",       "while", "foreach", "continue", "if",     "else",    "switch",
    "case",      "break",    "default",   "null",  "new",     "bind",     "exit",   "inherit", "public",
    "protected", "private",  "inline",    "using", "typedef", "typeof",   "sizeof"};

constexpr const char* kDirectiveKeywords[] = {"lang", "include", "polyfill"};

constexpr wchar_t kQuote[] = L"\"";

// Holds the lock for a scope, so each return path of the probing loop below leaves it.
class Locked {
 public:
  explicit Locked(System::CriticalSection& lock) : mLock(lock) { mLock.Enter(); }
  ~Locked() { mLock.Leave(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  System::CriticalSection& mLock;
};

}  // namespace

// Only addresses are stored: the registry, executable, context and environment are not yet
// constructed at this point.
Library::NullInstances::NullInstances(Library& library) noexcept {
  Vantor::Detail::NullInstance<String>::instance = &library.mEmpty;
  Vantor::Detail::NullInstance<Detail::Bindings>::instance = &library.NullBindings;
  Vantor::Detail::NullInstance<Executable>::instance = &library.mNullExecutable;
  Vantor::Detail::NullInstance<Context>::instance = &library.mNullContext;
  Vantor::Detail::NullInstance<TBindings>::instance = &library.mNullEnvironment;
}

Library::Library()
    : mCore(&Vantor::AquireLibrary()),
      mAllocator(&Vantor::Detail::CreateAllocator(Vantor::Detail::kThreadRecycleAllocatorKind)),
      mParsingAllocator(mAllocator.Get()),
      mEmpty(),
      mQuote(WStringView(kQuote)),
      mNullInstances(*this),
      NullBindings(),
      mScriptTokeniser(*mParsingAllocator),
      mDirectiveTokeniser(*mParsingAllocator),
      mNullEnvironment(),
      mNullExecutable(NullBindings),
      mNullContext(mNullExecutable),
      mClasses(),
      mLock(System::CriticalSection::Create()) {
  for (const char* word : kScriptKeywords) mScriptTokeniser.AddKeyword(Key32(word));
  for (const char* word : kDirectiveKeywords) mDirectiveTokeniser.AddKeyword(Key32(word));
  mNullExecutable.GetSourcePaths().Append(WString());
}

// Members go in reverse order, so the null context goes before its executable, and the core
// library reference last.
Library::~Library() = default;

// Arithmetic wraps at 32 bits. For id 0x200000001, low is 1 and high 2, giving (33 + 2) * 33 =
// 1155 plus the name's key.
unsigned int Library::RecordKey(std::uint64_t id, CStringView name) noexcept {
  const unsigned int low = static_cast<unsigned int>(id), high = static_cast<unsigned int>(id >> 32);
  return (low * 33u + high) * 33u + Key32(name).GetValue();
}

const ObjectClass& Library::AquireObjectRTTI(const ObjectClass& parent, std::uint64_t id, CStringView name) {
  const Locked locked(*mLock);
  // Two (id, name) pairs may hash to one key; the later one takes the next
  // free key, so no two classes ever share a record.
  for (unsigned int key = RecordKey(id, name);; ++key) {
    const unsigned int position = mClasses.Search(key);
    if (position == ClassTable::kNotFound) {
      // Fill the record first: the class built below keeps pointers into it.
      ClassRecord& record = mClasses.Retrieve(key);
      record.key = key;
      record.typeIndex = key;
      record.id = id;
      record.name = name;
      ::new (static_cast<void*>(record.bytes))
          ObjectClass(&parent, &record.typeIndex, record.name.GetData(), Key32(record.name.GetView()));
      return record.GetClass();
    }
    const ClassRecord& record = mClasses[position].value;
    // The parent is not compared, so a repeated request returns the class with its first parent.
    if (record.id == id && record.name == name) return record.GetClass();
  }
}

Library& AquireLibrary() { return Vantor::Detail::The<Library>::Aquire(); }

const ObjectClass& AquireObjectRTTI(const ObjectClass& parent, std::uint64_t id, CStringView name) {
  return AquireLibrary().AquireObjectRTTI(parent, id, name);
}

}  // namespace Vantor::VM

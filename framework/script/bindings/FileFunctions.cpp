/*
 * Carries out the file work of scripts and reports failure as an empty or zero result. A native
 * that touches the disk first passes its path through Reach and gives up when that comes back
 * empty; the purely textual ones skip this step. Result types come from the function's record and
 * further types from its function data, whose offsets must agree with the order in which
 * registration packed the values. Decoding, opening and saving charge their size as work before
 * they do it.
 */
#include "framework/script/bindings/FileFunctions.h"

#include "framework/core/ByteTables.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/script/Budget.h"
#include "framework/script/Context.h"
#include "framework/script/Type.h"
#include "framework/script/bindings/ScriptPath.h"
#include "framework/system/Directory.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Vantor::FileVM {

using VM::Detail::Type;

namespace {

/// The most an Int32 size and one read can hold.
constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFFu;
/// The search path's key: that of the empty name.
constexpr Key32 kSearchPathKey{5381u};

// Copies the value out byte by byte, as the function data is a plain byte array that promises no
// alignment for T. Nothing checks the range: at + sizeof(T) must lie within the payload.
template <class T>
T PayloadAt(const ExternalFunction& function, unsigned int at) noexcept {
  T value;
  std::memcpy(&value, function.payload.GetData() + at, sizeof(T));
  return value;
}

Reference<VM::String> NewString(WStringView text) { return Reference<VM::String>(new (Heap{}) VM::String(text)); }

// The view borrows the string's storage, so the string has to outlive it.
WStringView TextOf(const VM::String& string) noexcept { return string.GetText().GetView(); }

/// Puts object into the tuple's member; the object there before gives its
/// count back.
void StoreMember(Object& tuple, const VM::Detail::Member& member, Object& object) noexcept {
  // The member is found by its byte offset from the start of the object, taken as an unsigned
  // 16-bit number.
  unsigned char* at =
      reinterpret_cast<unsigned char*>(&tuple) + static_cast<unsigned short>(member.variable.GetOffset());
  // The member must already hold an object, because previous is released without a null test. The
  // tuples filled here come straight from their type's factory.
  Object* previous;
  std::memcpy(&previous, at, sizeof previous);
  // Retain comes before Release so that storing the object already held there cannot drop its last
  // count in between.
  object.Retain();
  Object* next = &object;
  std::memcpy(at, &next, sizeof next);
  previous->Release();
}

// Needs a result type with at least two members. StoreMember takes a count of its own on each
// object, so the caller's temporary references may end after the call.
Reference<Object> NewPair(const ExternalFunction& function, Context& context, Object& first, Object& second) {
  const Type& pair = *function.result.type;
  Reference<Object> tuple = pair.factory(context, pair);
  StoreMember(*tuple, pair.members[0], first);
  StoreMember(*tuple, pair.members[1], second);
  return tuple;
}

// Compares unit values without regard to language: "Zed" comes before "apple" because 0x5A is less
// than 0x61, and a prefix comes before the longer name.
bool ByCodeUnits(const WString& a, const WString& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

/// The names sorted by code units, each once, as a new Array<String>.
StringArray& SortedNames(Context& context, const Type& arrayType, Array<WString>& names) {
  // std::unique drops only adjacent repeats, so sorting must come first: b, a, b becomes a, b, b,
  // then a, b with a count of 2. What is left behind end is not read.
  std::sort(names.begin(), names.end(), ByCodeUnits);
  WString* const end = std::unique(names.begin(), names.end(), [](const WString& a, const WString& b) {
    // The sizes are compared first because this form of std::equal reads as many units of b as a
    // has.
    return a.GetSize() == b.GetSize() && std::equal(a.begin(), a.end(), b.begin());
  });
  const auto count = static_cast<unsigned int>(end - names.begin());
  StringArray& array = StringArray::CreateWithSize(context, arrayType, count);
  // The temporary reference lives to the end of the statement, so the string still exists while
  // Set stores it.
  for (unsigned int i = 0; i < count; ++i) array.Set(i, *NewString(names[i].GetView()));
  return array;
}

/// Units below 256 folded to lower case, others as they are.
wchar_t Folded(wchar_t unit) noexcept {
  // Going through an unsigned value keeps a negative wchar_t, where that type is signed, from
  // becoming a table index.
  const auto value = static_cast<std::uint32_t>(unit);
  return value < 256 ? static_cast<wchar_t>(Vantor::Detail::kLowerCase[value]) : unit;
}

bool EqualFolded(WStringView a, WStringView b) noexcept {
  // Folding maps one unit to one unit, so texts of different sizes can never match.
  if (a.GetSize() != b.GetSize()) return false;
  for (unsigned int i = 0; i < a.GetSize(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

/// Where the last "." of the whole path is, or the size when there is none.
unsigned int LastDot(WStringView path) noexcept {
  // The test runs before the decrement, so the body sees size - 1 down to 0 and an empty path
  // skips it. Slashes don't stop the search: "a.b/c" gives 1.
  for (unsigned int i = path.GetSize(); i-- > 0;)
    if (path[i] == L'.') return i;
  return path.GetSize();
}

}  // namespace

Bytes& CreateArchive(Context& context, const Type& arrayType, ArrayViewOfType<const unsigned char> bytes) {
  Bytes& array = Bytes::CreateWithSize(context, arrayType, bytes.GetSize());
  // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
  if (bytes.GetSize()) std::memcpy(array.GetView(), bytes.GetData(), bytes.GetSize());
  return array;
}

Reference<VM::String> DecodeUTF8(const ExternalFunction&, Context&, Bytes& bytes) {
  WString text;
  const auto* first = reinterpret_cast<const char*>(bytes.GetSize() ? bytes.GetView() : nullptr);
  // One wchar_t per byte covers the largest text that decoding can yield. The 64-bit factor keeps
  // the product from wrapping; 0x80000000 bytes times 2 would be 0 in 32 bits.
  VM::Detail::ChargeWork(std::uint64_t{bytes.GetSize()} * sizeof(wchar_t));
  Vantor::DecodeUTF8(CStringView(first, bytes.GetSize()), text);
  return Reference<VM::String>(new (Heap{}) VM::String(std::move(text)));
}

Bytes& EncodeUTF8(const ExternalFunction& function, Context& context, VM::String& text) {
  CString bytes;
  // Two bytes per unit is an estimate and no upper bound: three "€" reserve 6 bytes but encode to
  // 9.
  bytes.Reserve(2 * text.GetText().GetSize());
  Vantor::EncodeUTF8(TextOf(text), bytes);
  return CreateArchive(context, *function.result.type,
                       {reinterpret_cast<const unsigned char*>(bytes.GetData()), bytes.GetSize()});
}

int GetFileSize(const ExternalFunction&, Context& context, VM::String& path) {
  const WString reached = Reach(context, TextOf(path));
  if (reached.Empty()) return 0;
  const Reference<System::File> file = System::File::CreateRead(reached.GetView(), true);
  if (!file->Status()) return 0;
  const std::uint64_t size = file->GetSize();
  // 2147483647 is still returned as it is; one byte more gives 0 instead of a negative Int32. An
  // empty file gives 0 as well, so 0 alone doesn't tell failure.
  return size > kMaxFileSize ? 0 : static_cast<int>(size);
}

Reference<Object> List(const ExternalFunction& function, Context& context, VM::String& folder) {
  const Type& pair = *function.result.type;
  // Created ahead of the checks, so that the early returns have a tuple to hand back.
  Reference<Object> tuple = pair.factory(context, pair);
  if (folder.GetText().Empty()) return tuple;
  const WString reached = Reach(context, TextOf(folder));
  if (reached.Empty()) return tuple;
  Array<WString> folders;
  Array<WString> files;
  const Reference<System::Directory> listing =
      System::Directory::Create(File::CorrectDirectory(reached.GetView()).GetView(), false);
  bool isFolder = false;
  WString name;
  while (listing->GetNext(isFolder, name)) (isFolder ? folders : files).Append(name);
  // The function data holds the address of the Array<String> type, needed because the result type
  // names only the tuple.
  const Type& strings = *PayloadAt<const Type*>(function, 0);
  StoreMember(*tuple, pair.members[0], SortedNames(context, strings, folders));
  StoreMember(*tuple, pair.members[1], SortedNames(context, strings, files));
  return tuple;
}

Bytes& Open(const ExternalFunction& function, Context& context, VM::String& path) {
  const WString reached = Reach(context, TextOf(path));
  if (reached.Empty()) return CreateArchive(context, *function.result.type, {});
  const Reference<File::FileSystem> fileSystem = File::FileSystem::Create(false);
  const WStringView source = context.GetCurrentSource().GetView();
  const WStringView folder = File::SplitFilename(source).Get<0>();
  // Without a folder the search path would be the do-nothing locator.
  const Reference<File::FileSystem::Locator, false> beside =
      folder.Empty() ? nullptr : File::CreateSearchPath(folder, kSearchPathKey).Get();
  const Reference<File::FileSystem::Locator> standard = File::CreateStandardLocator();
  Array<unsigned char> content;
  {
    // One lock spans attaching, opening, reading and detaching. The block ends it before the bytes
    // are copied into the script array.
    const File::FileSystem::Lock lock(*fileSystem);
    // Attached ahead of the standard locator, in the order in which the file is to be looked for.
    if (!folder.Empty()) beside->Attach(lock, false);
    standard->Attach(lock, false);
    // Only the stream is used afterwards; opened, time and key are there because Open's parameters
    // call for them.
    WString opened(reached);
    std::uint64_t time = 0;
    Key32 key;
    File::InStream stream = fileSystem->Open(lock, opened, time, key);
    // Tested before the size is narrowed to 32 bits. A larger file leaves content empty.
    if (stream.remaining <= kMaxFileSize) {
      // Charged before the read; a stop here leaves the locators to the
      // file system, which detaches them as it goes.
      VM::Detail::ChargeWork(stream.remaining);
      content.SetSizeForOverwrite(static_cast<unsigned int>(stream.remaining));
      // Cuts the array to what Read returned, so a short read leaves no unwritten bytes at the
      // end: 100 expected and 60 read gives 60.
      content.SetSize(stream.Read(content.GetData(), content.GetSize()));
    }
    standard->Detach(lock);
    if (!folder.Empty()) beside->Detach(lock);
  }
  return CreateArchive(context, *function.result.type, content.GetView());
}

unsigned char Save(const ExternalFunction&, Context& context, VM::String& path, Bytes& bytes) {
  const WString reached = Reach(context, TextOf(path));
  if (reached.Empty()) return 0;
  const unsigned char* first = bytes.GetSize() ? bytes.GetView() : nullptr;
  VM::Detail::ChargeWork(bytes.GetSize());
  return File::Save(reached, {first, bytes.GetSize()}) ? 1 : 0;
}

unsigned char Copy(const ExternalFunction&, Context& context, VM::String& from, VM::String& to) {
  const WString source = Reach(context, TextOf(from));
  if (source.Empty()) return 0;
  const WString target = Reach(context, TextOf(to));
  // File::Copy runs only when both paths were accepted; a refused target ends here with nothing
  // written.
  return !target.Empty() && File::Copy(source, target) ? 1 : 0;
}

Reference<VM::String> ResolveRelativePath(VM::String& base, VM::String& relative) {
  return NewString(File::ResolveRelativePath(TextOf(base), TextOf(relative)).GetView());
}

unsigned char CreatePath(const ExternalFunction&, Context& context, VM::String& path) {
  const WString reached = Reach(context, TextOf(path));
  if (reached.Empty()) return 0;
  File::CreatePath(File::CorrectDirectory(reached.GetView()));
  // The answer comes from looking afterwards, not from CreatePath, so a folder that was there
  // already gives 1 too.
  return System::Exists(reached.GetView()) ? 1 : 0;
}

template <bool kExtension>
Reference<Object> SplitFilename(const ExternalFunction& function, Context& context, VM::String& path) {
  const WStringView text = TextOf(path);
  WStringView first = text;
  WStringView second;
  if constexpr (kExtension) {
    const unsigned int dot = LastDot(text);
    // "a/b.tar.gz" splits into "a/b.tar" and "gz". Without a dot, LastDot returns the size, so
    // first is the whole text and second stays empty.
    first = WStringView(text.GetData(), dot);
    // Without this test a path lacking a dot would compute size - dot - 1 as an unsigned value
    // below zero, a huge length.
    if (dot < text.GetSize()) second = WStringView(text.GetData() + dot + 1, text.GetSize() - dot - 1);
  } else {
    const auto parts = File::SplitFilename(text);
    first = parts.template Get<0>();
    second = parts.template Get<1>();
  }
  return NewPair(function, context, *NewString(first), *NewString(second));
}

// The header only declares the template, so both forms are instantiated here for the registration
// code to link against.
template Reference<Object> SplitFilename<false>(const ExternalFunction&, Context&, VM::String&);
template Reference<Object> SplitFilename<true>(const ExternalFunction&, Context&, VM::String&);

unsigned char CheckExtension(VM::String& path, StringArray& extensions) {
  if (!extensions.GetSize()) return 0;
  const WStringView text = TextOf(path);
  const unsigned int dot = LastDot(text);
  // A path without a dot has the empty extension and so matches an empty entry. "b.TXT" matches
  // "txt", but not ".txt", whose size differs.
  const WStringView extension =
      dot < text.GetSize() ? WStringView(text.GetData() + dot + 1, text.GetSize() - dot - 1) : WStringView();
  for (unsigned int i = 0; i < extensions.GetSize(); ++i)
    if (EqualFolded(extension, TextOf(extensions.GetElement(i)))) return 1;
  return 0;
}

Reference<VM::String> SetExtension(VM::String& path, VM::String& extension) {
  return NewString(File::CorrectExtension(TextOf(path), TextOf(extension)).GetView());
}

Bytes& EncodeFormat(const ExternalFunction& function, Context& context, FormatRef format, Data::Dynamic& data) {
  // The function data holds 4-byte type indices: Array<Dynamic> at 0 and Array<String> at 4.
  const Array<unsigned char> bytes =
      EncodeData(*format.format, data, PayloadAt<unsigned int>(function, 0), PayloadAt<unsigned int>(function, 4));
  return CreateArchive(context, *function.result.type, bytes.GetView());
}

Reference<Data::Dynamic> DecodeFormat(const ExternalFunction& function, Context& context, FormatRef format,
                                      Bytes& bytes) {
  const unsigned char* first = bytes.GetSize() ? bytes.GetView() : nullptr;
  // Here the function data holds type addresses instead of indices; offset 8 is the second one,
  // with pointers of 8 bytes.
  return DecodeData(*format.format, {first, bytes.GetSize()}, context, PayloadAt<const Type*>(function, 0),
                    PayloadAt<const Type*>(function, 8));
}

}  // namespace Vantor::FileVM

/*
 * Registers the natives, the format type and the constants that scripts see in the file namespace.
 * BindFileNamespace runs in numbered steps whose order matters: a type is looked up or
 * instantiated before a native or constant takes it as result type, value type or function data.
 * The function data is packed here as raw bytes and read back by offset in the natives, so both
 * sides must change together. RegisterFormat adds further formats later and relies on the format
 * type registered by BindFileNamespace.
 */
#include "framework/script/bindings/FileNamespace.h"

#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/RIFF.h"
#include "framework/core/file/XML.h"
#include "framework/script/Log.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/FileFunctions.h"
#include "framework/system/DebugPrint.h"

#include <cstring>

namespace Vantor::FileVM {

using VM::Detail::Argument;
using VM::Detail::Bindings;
using VM::Detail::kGlobalNamespace;
using VM::Detail::NativeEntry;
using VM::Detail::NativeOf;
using VM::Detail::Type;

namespace {

/// The key of "keymap": the child under which the property-sheet formats
/// keep the names of keys.
constexpr Key32 kKeyMap{"keymap"};

// The fold appends the values from left to right without padding, so three 4-byte indices lie at
// 0, 4 and 8. Only the bytes are copied: a pointer packed this way does not keep its target alive,
// and T must be a type that may be copied as bytes.
template <class... T>
Array<unsigned char> MakePayload(const T&... values) {
  Array<unsigned char> bytes;
  (bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&values), sizeof(T))), ...);
  return bytes;
}

/// Registers a native with its own parameters, the result given (or its
/// own) and the function data.
void BindWith(Bindings& registry, const NativeEntry& entry, Key32 nameSpace, CStringView name, const Type* result,
              const Array<unsigned char>& payload, const VM::Detail::Description& description) {
  // The parameters always come from the native's own signature; only the result can be replaced.
  // Natives returning Reference<Object> need that, as their C++ type doesn't say which tuple they
  // make.
  const VM::Detail::Signature signature = entry.signature(registry);
  VM::Detail::Describe(
      registry.RegisterFunction(entry.fast != nullptr, entry.GetBinder(), nameSpace, name,
                                VM::Detail::ExternalFunction::Standard, result ? Argument(result) : signature.result,
                                signature.GetParameters(), {}, payload.GetView()),
      description);
}

/// The type registered for the native class, else a "Bind" error.
template <class T>
const Type& Require(const Bindings& registry) {
  const Type* type = registry.GetTypeByRTTID(RunTimeTypeIndex<T>::value);
  // FailBind must not return, since the next line dereferences type.
  if (!type) VM::Detail::FailBind("unknown argument type ", typeid(T).name());
  return *type;
}

// The check for types made from a template at run time. They have no C++ class to look up, so the
// caller supplies the name for the error.
const Type& RequireInstance(const Type* type, const char* name) {
  if (!type) VM::Detail::FailBind("unknown argument type ", name);
  return *type;
}

// T and element must describe the same thing: T picks the native container class, element the
// script type it is registered for. The result may be null, so a caller that goes on to use it has
// to check it.
template <class T>
const Type* InstantiateArray(VM::TBindings& environment, const Type* element) {
  const Type* const arguments[] = {element};
  return VM::Detail::InstantiateTemplateContainer<VM::DynamicArray<T>>(environment, "Array",
                                                                         VM::Detail::ViewOf(arguments));
}

void RegisterFormatConstant(VM::TBindings& environment, const Type& type, Key32 nameSpace, CStringView name,
                            const File::Format& format, const char* description) {
  // The constant's bytes are the address of the format, which is also the whole content of a
  // FormatRef. The format is not copied and must outlive the environment.
  const File::Format* pointer = &format;
  VM::Detail::Describe(environment.RegisterConstValue(
                           &type, nameSpace, name, {reinterpret_cast<const unsigned char*>(&pointer), sizeof(pointer)}),
                       description);
}

}  // namespace

void BindFileNamespace(VM::TBindings& environment, Key32 file) {
  Bindings& registry = environment;
  // Binders that name no function data carry four zero bytes.
  const Array<unsigned char> none = MakePayload(0u);
  // 1
  BindWith(registry, NativeOf<&DecodeUTF8>::kEntry, file, "DecodeUTF8", nullptr, none,
           {"bytes", "The text the bytes hold as UTF-8."});
  BindWith(registry, NativeOf<&EncodeUTF8>::kEntry, file, "EncodeUTF8", nullptr, none,
           {"text", "The bytes of text in UTF-8, no terminator."});
  // 2
  const Type& bytes = Require<Bytes>(registry);
  // Both array types have to be registered already; a missing one ends the binding here, before a
  // native could carry a null type.
  const Type& strings = Require<StringArray>(registry);
  const Type* const listMembers[] = {&strings, &strings};
  // List returns a plain Object reference, so its exact tuple type is built here and handed to
  // BindWith as the result.
  const Type& listing = RequireInstance(
      environment.InstantiateTemplateType({kGlobalNamespace, Key32("Tuple")}, VM::Detail::ViewOf(listMembers)),
      "Tuple@(Array@String,Array@String)");
  const Type* const pairMembers[] = {registry.GetString(), registry.GetString()};
  const Type& pair = RequireInstance(
      environment.InstantiateTemplateType({kGlobalNamespace, Key32("Tuple")}, VM::Detail::ViewOf(pairMembers)),
      "Tuple@(String,String)");
  // 3
  BindWith(registry, NativeOf<&GetFileSize>::kEntry, file, "GetFileSize", nullptr, none,
           {"path", "The size in bytes of the file at path."});
  // The address of the string array type becomes the function data that List reads at offset 0 to
  // create its two arrays.
  BindWith(registry, NativeOf<&List>::kEntry, file, "List", &listing, MakePayload(&strings),
           {"folder", "The names in folder: its sub-folders as a, its files as b, each sorted."});
  BindWith(registry, NativeOf<&Open>::kEntry, file, "Open", nullptr, none,
           {"path", "The bytes of the file at path, a relative path found beside the script."});
  BindWith(registry, NativeOf<&Save>::kEntry, file, "Save", nullptr, none,
           {"path, bytes", "Writes bytes as the file at path, replacing it; 1 when it saved."});
  BindWith(registry, NativeOf<&Copy>::kEntry, file, "Copy", nullptr, none,
           {"from, to", "Copies a file; 1 when it copied."});
  // Takes neither the record nor the context, so it has no use for function data and is bound
  // without any. CheckExtension and SetExtension below are bound the same way.
  VM::Detail::Bind(registry, NativeOf<&ResolveRelativePath>::kEntry, file, "ResolveRelativePath",
                   {"folder, path", "path resolved against folder."});
  BindWith(registry, NativeOf<&CreatePath>::kEntry, file, "CreatePath", nullptr, none,
           {"path", "Makes every missing folder of path; 1 when it exists afterwards."});
  // Both splitting natives share one pair type, and the template flag alone decides where the text
  // is cut.
  BindWith(registry, NativeOf<&SplitFilename<false>>::kEntry, file, "SplitFilename", &pair, none,
           {"path", "path's folder, to its last \"/\", as a and its file name as b."});
  BindWith(registry, NativeOf<&SplitFilename<true>>::kEntry, file, "SplitExtension", &pair, none,
           {"path", "The text of path before its last dot as a and after it as b."});
  VM::Detail::Bind(registry, NativeOf<&CheckExtension>::kEntry, file, "CheckExtension",
                   {"path, extensions", "1 when path's extension is one of the extensions, in any case."});
  VM::Detail::Bind(registry, NativeOf<&SetExtension>::kEntry, file, "SetExtension",
                   {"path, extension", "path with its extension replaced by extension, or extension appended."});
  // 4
  const FormatRef standard{&File::PropertySheet::kStandardFormat};
  const Type& format = *VM::Detail::Describe(
      registry.RegisterValueType(RunTimeTypeIndex<FormatRef>::value, file, "Format",
                                 {reinterpret_cast<const unsigned char*>(&standard), sizeof(standard)}, {}),
      "A file format of the framework, for EncodeFormat and DecodeFormat.");
  // 5
  const Type& dynamic = Require<Data::Dynamic>(registry);
  // Checked, unlike the arrays of step 7, because step 8 packs this type's index and address.
  const Type& dynamics = RequireInstance(InstantiateArray<Data::Dynamic>(environment, &dynamic), "Array@Dynamic");
  // 6
  VM::Detail::Describe(
      environment.RegisterConstValue(registry.GetKey32(), file, "kKeyMap",
                                     {reinterpret_cast<const unsigned char*>(&kKeyMap), sizeof(kKeyMap)}),
      "The key of a decoded property sheet's table of key names.");
  // The format constants can be registered only now, as each needs the type from step 4.
  RegisterFormatConstant(environment, format, file, "kStandardPropertySheet", File::PropertySheet::kStandardFormat,
                         "The \"#propertysheet\" text format.");
  RegisterFormatConstant(environment, format, file, "kStringPropertySheet", File::PropertySheet::kStringFormat,
                         "The property-sheet text format whose values are all texts.");
  RegisterFormatConstant(environment, format, file, "kXML", File::kXML, "The XML format.");
  RegisterFormatConstant(environment, format, file, "kBinary", File::ibinary, "The binary property-set format.");
  RegisterFormatConstant(environment, format, file, "kRIFF", File::kRIFF, "The RIFF chunk-file format.");
  // 7
  InstantiateArray<int>(environment, registry.GetInt32());
  // The results of this step are dropped, null included: nothing below refers to these types, and
  // the calls matter for what they leave in the environment.
  InstantiateArray<float>(environment, registry.GetFloat32());
  InstantiateArray<Key32>(environment, registry.GetKey32());
  // 8
  BindWith(registry, NativeOf<&EncodeFormat>::kEntry, file, "EncodeFormat", nullptr,
           MakePayload(dynamics.id, strings.id, bytes.id), {"format, data", "The bytes of data in format."});
  // Packs addresses where EncodeFormat packs indices. The natives read 8-byte steps here and
  // 4-byte steps there, so the two forms can't be exchanged. The order of the values must stay as
  // well: the array of stores first, then the strings.
  BindWith(registry, NativeOf<&DecodeFormat>::kEntry, file, "DecodeFormat", nullptr,
           MakePayload(&dynamics, &strings, &bytes), {"format, bytes", "The data the bytes hold in format."});
}

const VM::TBindings::Constant* RegisterFormat(VM::TBindings& environment, const File::Format& format,
                                              Key<unsigned int> nameSpace, ArrayViewOfType<const char> name) {
  const Bindings& registry = environment;
  const Type* type = registry.GetTypeByRTTID(RunTimeTypeIndex<FormatRef>::value);
  // An environment without the format type gives a log line and null instead of a "Bind" error, so
  // the caller has to test the result.
  if (!type) {
    Debug::Detail::Print(VM::log, Debug::kLogFailure, "RegisterFormat: no \"Format\" type in this environment");
    return nullptr;
  }
  // As with the built-in constants, only the address is stored, so format must live as long as the
  // environment. The namespace is the caller's choice and need not be that of the file natives.
  const File::Format* pointer = &format;
  return environment.RegisterConstValue(type, nameSpace, name,
                                        {reinterpret_cast<const unsigned char*>(&pointer), sizeof(pointer)});
}

}  // namespace Vantor::FileVM

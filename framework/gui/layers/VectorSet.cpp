/*
 * Turns the file named by a style rule's "path" into a set of compiled icons. The rule's path is
 * opened under the file system's lock, the stream is read whole, and the bytes are checked,
 * unpacked and decoded icon by icon. Each icon's stored texts become property tables, which the
 * compiler held in the library's cache turns into one graphic. A block builder makes the same path
 * available to compiled resources.
 */
#include "framework/gui/layers/VectorSet.h"

#include "framework/core/Compression.h"
#include "framework/core/Decoder.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"

#include <cstring>

namespace Vantor::GLX::Detail {

namespace {

constexpr Key32 kPath{"path"};
// The 8-byte header value and the 4 bytes not read; the compressed frame starts right after them.
constexpr std::size_t kHeaderSize = 12;
/// An icon's fixed fields, and the least an element or property takes.
constexpr std::size_t kIconHeaderSize = 20;
// An element with no properties is still its 4-byte property count, so 40 bytes left can hold at
// most 10 elements.
constexpr std::size_t kElementSize = 4;

using StoredElement = Sequence<Key64, Data::Legacy<CString>>;

/// The stored element as properties by the low 32 bits of each key, viewing
/// the stored texts.
void ToProperties(const StoredElement& stored, VectorProperties& properties) {
  // The views point into stored, which must stay alive and unchanged for as long as properties is
  // read.
  properties.Clear();
  for (const auto& property : stored)
    properties.Insert(Key32(static_cast<unsigned int>(property.key.GetValue())), property.value.GetView());
}

/// Reads one icon into set; false when the data ends inside it.
bool ReadIcon(const VectorCompiler& compiler, Data::Decoder& decoder, ImageSet& set) {
  unsigned int key = 0, unused = 0, count = 0;
  Size size;
  Data::Decode(decoder, key);
  Data::Decode(decoder, unused);
  Data::Decode(decoder, size.width);
  Data::Decode(decoder, size.height);
  count = Data::Detail::DecodeCount(decoder, kElementSize);
  // Checked before count sizes an array, so a count that failed to decode allocates nothing.
  if (decoder.IsFailed()) return false;
  Array<StoredElement> stored;
  stored.SetSize(count);
  for (StoredElement& element : stored) Data::Decode(decoder, element);
  if (decoder.IsFailed()) return false;
  Array<VectorProperties> elements;
  elements.SetSize(count);
  for (unsigned int i = 0; i < count; ++i) ToProperties(stored[i], elements[i]);
  System::Graphic& graphic = CompileVector(compiler, size, elements.GetView());
  set.GetValue().Insert(Key32(key), Reference<const Image>(new (Heap{}) Image(
                                        *Vantor::Detail::NullInstance<System::Canvas>::instance, graphic, size)));
  return true;
}

}  // namespace

Reference<ImageSet> OpenVectorSet(const VectorCompiler& compiler, ArrayViewOfType<const unsigned char> bytes) {
  Reference<ImageSet> set(new (Heap{}) ImageSet());
  std::uint64_t header = 0;
  // The 12 header bytes and the frame's 4-byte size make 16, so a file needs at least 17 to hold
  // any packed data.
  if (bytes.GetSize() <= 16) return set;
  // Copied rather than read through a cast pointer, as the bytes may not be aligned for a 64-bit
  // value.
  std::memcpy(&header, bytes.GetData(), sizeof header);
  if (header != kVectorFileHeader) return set;
  const Array<unsigned char> unpacked =
      Data::Decompress(Data::kLZO, {bytes.GetData() + kHeaderSize, static_cast<unsigned int>(bytes.GetSize() - kHeaderSize)});
  Data::Decoder decoder(unpacked.GetView());
  const unsigned int icons = Data::Detail::DecodeCount(decoder, kIconHeaderSize);
  // Icons gather in a second set, so when a later one fails the caller gets the empty set, not the
  // icons read before it.
  Reference<ImageSet> read(new (Heap{}) ImageSet());
  for (unsigned int i = 0; i < icons; ++i)
    if (!ReadIcon(compiler, decoder, *read)) return set;
  return read;
}

Reference<ImageSet> OpenVectorSet(const VectorCompiler& compiler, File::InStream& stream) {
  const Array<unsigned char> bytes = File::ReadToEnd(stream);
  return OpenVectorSet(compiler, bytes.GetView());
}

Reference<ImageSet> CreateVectorSet(Data::Dynamic& rule) {
  const ObjectOf<CString>* box =
      Data::Detail::Setter<CString>::Find(rule, Data::Detail::Setter<CString>::AddressOf(kPath));
  if (!box || box->GetValue().Empty() || !library) return {};
  Reference<Vantor::Object>& slot = library->GetCache().vectorCompiler;
  // This check is what makes the static_cast below valid: a slot holding any other object is given
  // a new compiler first.
  if (!slot->IsA<VectorCompiler>()) slot = CreateVectorCompiler();
  WString path;
  DecodeUTF8(box->GetValue().GetView(), path);
  File::FileSystem& fileSystem = Core::desktop->GetResourcePool().GetFileSystem();
  // Held until the return expression is done, so it covers the reading of the stream as well as
  // its opening.
  const File::FileSystem::Lock lock(fileSystem);
  std::uint64_t time = 0;
  Key32 locator;
  File::InStream stream = fileSystem.Open(lock, path, time, locator);
  return OpenVectorSet(static_cast<VectorCompiler&>(*slot), stream);
}

namespace {

File::PropertySheet::Item BuildVectorSet(PreCompiledResource& block, Key32) {
  return {Reference<Vantor::Object>(CreateVectorSet(block)), RunTimeTypeIndex<ImageSet>::value};
}

ResourceBuilder gVectorSetBuilder(Key32("VectorSet"), &BuildVectorSet);

}  // namespace

// Nothing refers to the builder; every program that links this group asks
// the linker for this symbol, which brings it in.
extern "C" {
// A const at namespace scope has internal linkage by default; declaring it extern first makes the
// symbol visible to the linker.
extern const unsigned char kerf_glx_vector_sets;
const unsigned char kerf_glx_vector_sets = 1;
}

}  // namespace Vantor::GLX::Detail

/*
 * Reads a sound pack's two reserved partitions and resolves slash-separated paths against the
 * folder tree stored in one of them. Opening a pack imports its settings into mMetadata, from
 * which the text fields are decoded. A path lookup checks the volume name, builds a fresh root,
 * then alternates between Populate and a name match, one level per component. Folder nodes hold
 * raw pointers into one shared byte buffer, which their references keep alive.
 */
#include "instrument/app/SoundPack.h"

#include "framework/core/StringHelpers.h"
#include "shell/LegacyRegistry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Plexa {

using Vantor::Array;
using Vantor::Reference;
using Vantor::WString;
using Vantor::WStringView;
namespace Data = Vantor::Data;

// Ties the header's hexadecimal keys to Key32's hashing of the names: if either changes alone, the
// build stops.
static_assert(SoundPack::kPackVolume == Vantor::Key32("Volume") && SoundPack::kPackName == Vantor::Key32("Name"));

namespace {

/// Partitions are read in pieces of this many bytes, so a size that claims
/// more than the file holds costs no more memory than the file.
constexpr unsigned int kReadPiece = 1u << 16;

WString DecodeLegacyText(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  Data::Decoder decoder(bytes);
  Data::Legacy<WString> text;
  Data::Decode(decoder, text);
  return WString(std::move(text));
}

/// Walks path down from the root of pack's tree; folders only when foldersOnly.
Reference<SoundPack::Index, false> Walk(const SoundPack& pack, WStringView path, bool foldersOnly) {
  // "[Tree]/Folder 099" splits into "[Tree]", checked against the volume name, and "Folder 099",
  // looked up among the root's children.
  const Array<WStringView> components = Vantor::Explode(path, L'/');
  if (components.Empty()) return nullptr;
  const WStringView volume = pack.GetVolumeName().GetView();
  if (volume.Empty() || volume[volume.GetSize() - 1] != L'/' ||
      !(WString(components[0]) == Vantor::Slice(volume, 0, volume.GetSize() - 1)))
    return nullptr;
  // The index is read only now, so a path into another volume costs no partition read.
  Reference<SoundPack::Index, false> node(pack.CreateIndex().Get());
  node->Populate();
  for (unsigned int i = 1; i < components.GetSize(); ++i) {
    SoundPack::Index* match = nullptr;
    for (SoundPack::Index& child : *node) {
      // With foldersOnly a file never matches, even when it has the right name. Otherwise the
      // first match in stored order wins, so a folder comes before a file of the same name.
      if (foldersOnly && !child.IsFolder()) continue;
      if (WString(child.GetBareName()) == components[i]) {
        match = &child;
        break;
      }
    }
    if (!match) return nullptr;
    match->Populate();
    node = match;
  }
  return node;
}

}  // namespace

SoundPack::SoundPack(WStringView path) : LegacyMonolith(path, false), mMetadata(Vantor::File::ibinary) {
  if (!Status()) return;
  DecodeMetaInfo(ReadPartition(kMetaInfoPartition).GetView());
}

void SoundPack::DecodeMetaInfo(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  Data::Decoder decoder(bytes);
  // The import must come first, because GetText and FindSetting below search mMetadata.
  ORV::ImportLegacyRegistry(mMetadata, decoder, true);
  mVolumeName = GetText(kPackVolume);
  mName = GetText(kPackName);
  mShortName = GetText(kPackShortName);
  if (mShortName.Empty()) mShortName = mName;
  // Cleared first so that decoding again without a product id does not keep the previous one.
  mProductID = 0;
  if (const ORV::Bytes* id = ORV::FindSetting(mMetadata, kPackProductID)) {
    Data::Decoder value(id->GetValue().GetView());
    Data::Decode(value, mProductID);
  }
}

WString SoundPack::GetText(Vantor::Key32 key) const {
  const ORV::Bytes* value = ORV::FindSetting(const_cast<Vantor::File::PropertySet&>(mMetadata), key);
  return value ? DecodeLegacyText(value->GetValue().GetView()) : WString();
}

WString SoundPack::GetVendor() const { return GetText(kPackVendor); }

Array<std::uint32_t> SoundPack::GetRelevantProducts() const {
  Array<std::uint32_t> products;
  const ORV::Bytes* value = ORV::FindSetting(const_cast<Vantor::File::PropertySet&>(mMetadata), kPackRelevantProducts);
  if (!value) return products;
  const Array<unsigned char>& bytes = value->GetValue();
  // Whole ids only: a value of 10 bytes gives 2 ids and its last 2 bytes are dropped.
  products.SetSize(bytes.GetSize() / 4);
  if (!products.Empty()) std::memcpy(products.GetData(), bytes.GetData(), products.GetSize() * 4);
  return products;
}

Reference<SoundPack::Index> SoundPack::CreateIndex() const {
  Reference<ORV::Bytes> bytes(new (Vantor::Heap{}) ORV::Bytes(ReadPartition(kIndexPartition)));
  return Index::CreateRoot(std::move(bytes));
}

Array<unsigned char> SoundPack::ReadPartition(WStringView name) const {
  Vantor::File::InStream stream = OpenPartition(name);
  Array<unsigned char> bytes;
  while (stream.remaining > 0) {
    const unsigned int at = bytes.GetSize();
    const unsigned int piece = static_cast<unsigned int>(std::min<std::uint64_t>(stream.remaining, kReadPiece));
    // Written as a subtraction so that at + piece cannot overflow; at the limit the bytes read so
    // far are returned.
    if (piece > Vantor::Detail::ArrayCore::kMaxSize - at) break;
    bytes.SetSize(at + piece);
    const unsigned int read = stream.Read(bytes.GetData() + at, piece);
    // Drops the unfilled tail, so after a short read the array ends at the last byte read.
    bytes.Shrink(piece - read);
    if (read < piece) break;
  }
  return bytes;
}

Reference<SoundPack::Index> SoundPack::Index::CreateRoot(Reference<ORV::Bytes> bytes) {
  if (bytes->GetValue().Empty()) return new (Vantor::Heap{}) Index(WString());
  Data::Decoder decoder(bytes->GetValue().GetView());
  return new (Vantor::Heap{}) Index(std::move(bytes), decoder);
}

SoundPack::Index::Index(WString name) : mName(std::move(name)), mIsFolder(false) {}

SoundPack::Index::Index(Reference<ORV::Bytes> bytes, Data::Decoder& decoder) : mIsFolder(true) {
  Data::Legacy<WString> name;
  std::uint32_t length = 0;
  Data::Detail::DecodeArgumentsR(decoder, name, length);
  // Take moves the decoder past the whole content, so the caller's next read starts at the
  // following record while this content waits undecoded.
  const unsigned char* content = decoder.Take(length);
  mName = std::move(name);
  // On failure both pointers stay null, which Populate treats as nothing to do.
  if (decoder.IsFailed()) return;
  mBytes = bytes.Get();
  mUnread = content;
  mUnreadEnd = content + length;
}

void SoundPack::Index::Populate() {
  if (mUnread == mUnreadEnd) return;
  Data::Decoder decoder(mUnread, mUnreadEnd);
  // Cleared before decoding, so a second call returns at the check above and adds no duplicates;
  // decoder already has the range.
  mUnread = mUnreadEnd = nullptr;
  // Each record read takes bytes or fails the decoder, so a damaged count
  // ends with the content, keeping the records before the damage.
  std::uint32_t folders = 0;
  Data::Decode(decoder, folders);
  for (std::uint32_t i = 0; i < folders && !decoder.IsFailed(); ++i) {
    Reference<Index> folder(new (Vantor::Heap{}) Index(Reference<ORV::Bytes>(mBytes.Get()), decoder));
    if (!decoder.IsFailed()) Add(*folder);
  }
  std::uint32_t files = 0;
  Data::Decode(decoder, files);
  for (std::uint32_t i = 0; i < files && !decoder.IsFailed(); ++i) {
    Data::Legacy<WString> name;
    Data::Decode(decoder, name);
    if (!decoder.IsFailed()) Add(*new (Vantor::Heap{}) Index(std::move(name)));
  }
}

// The view points into mName, so it must not outlive the node. A folder "Kicks/" gives "Kicks",
// while a file name is returned whole.
WStringView SoundPack::Index::GetBareName() const noexcept {
  const WStringView name = mName.GetView();
  if (mIsFolder && !name.Empty() && name[name.GetSize() - 1] == L'/') return Vantor::Slice(name, 0, name.GetSize() - 1);
  return name;
}

Reference<SoundPack::Index, false> CreateIndex(const SoundPack& pack, WStringView path) {
  return Walk(pack, path, false);
}

Reference<SoundPack::Index, false> FindFolder(const SoundPack& pack, WStringView path) {
  return Walk(pack, path, true);
}

}  // namespace Plexa

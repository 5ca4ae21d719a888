/*
 * Turns a font rule into a font, building each distinct list of faces once. Retrieve of a rule
 * collects the rule's face and its fallbacks in the shared scratch list, with file bytes coming
 * from the resource pool through RetrieveBlob. Retrieve of a list hashes the faces, looks the hash
 * up in the font table and builds a Freetype::Font only on a miss. CreateFonts must have run
 * before, since the table, the scratch list and the pool come from it.
 */
#include "framework/gui/render/Font.h"

#include "framework/core/UTF8.h"
#include "framework/core/file/FileSystem.h"
#include "framework/gui/render/FontTable.h"
#include "framework/gui/render/FreetypeFont.h"
#include "framework/gui/render/Workspaces.h"

#include <bit>
#include <cstdint>

namespace Vantor::GLX::Detail {

namespace {

constexpr Key32 kPath{"path"};
constexpr Key32 kSize{"size"};
constexpr Key32 kSpacing{"spacing"};
constexpr Key32 kAntialias{"antialias"};
constexpr Key32 kRender{"render"};
constexpr Key32 kFallback{"fallback"};
constexpr Key32 kTrue{"true"};

/// The values of "render" by rendering mode; an absent or unknown one is 0.
constexpr Key32 kRenderingModes[5] = {Key32(), Key32("smooth"), Key32("crisp"), Key32("lcd"), Key32("lcd-v")};

/// The largest font file read.
constexpr std::uint64_t kMaximumFontBytes = 0x7FFFFFFFu;

using Nodes = Array<Reference<Data::Dynamic>>;

// The result points into the value the rule holds, so it must not be kept beyond it. Null means
// that the lookup found no value of type T under the key.
template <class T>
const T* Find(Data::Dynamic& rule, Key32 key) {
  using Setter = Data::Detail::Setter<T>;
  const auto* box = Setter::Find(rule, Setter::AddressOf(key));
  return box ? &box->GetValue() : nullptr;
}

WString PathOf(Data::Dynamic& rule) {
  WString path;
  if (const CString* text = Find<CString>(rule, kPath)) DecodeUTF8(text->GetView(), path);
  return path;
}

// The search starts at 1 because entry 0 is the empty key, which stands for no mode; "crisp" gives
// 2.
unsigned char RenderingModeOf(Data::Dynamic& rule) {
  const Key32* mode = Find<Key32>(rule, kRender);
  if (!mode) return 0;
  for (unsigned char i = 1; i < 5; ++i)
    if (*mode == kRenderingModes[i]) return i;
  return 0;
}

// A rule without a path adds no face. A "fallback" list inside a fallback rule is not read, so
// fallbacks go one level deep.
void AddFace(Array<Font::FaceDesc>& faces, Data::Dynamic& rule) {
  const WString path = PathOf(rule);
  if (path.Empty()) return;
  Font::FaceDesc& face = *faces.Append(Font::FaceDesc());
  // One value serves both axes, as first and last are then the same: {12} gives 12 by 12, {12, 14}
  // gives 12 by 14.
  if (const Array<float>* size = Find<Array<float>>(rule, kSize); size && !size->Empty())
    face.size = {size->GetFirst(), size->GetLast()};
  if (const Array<float>* spacing = Find<Array<float>>(rule, kSpacing); spacing && !spacing->Empty())
    face.spacing = spacing->GetFirst();
  const Key32* antialias = Find<Key32>(rule, kAntialias);
  face.antialias = antialias && *antialias == kTrue;
  face.mode = RenderingModeOf(rule);
  face.data = RetrieveBlob(GetFontPool(), path.GetView());
}

// Faces of the same file share one data object, so equal rules hash alike.
unsigned long long Hash(ArrayViewOfType<const Font::FaceDesc> faces) {
  // The multiplication makes order count, so the same faces with another primary get another font.
  // Floats enter by their bits, shifted so that the fields packed into one word do not overlap. A
  // new field of FaceDesc that changes the look must be added here, or fonts differing only in it
  // would be shared.
  unsigned long long hash = 5381;
  for (const Font::FaceDesc& face : faces) {
    hash = hash * 33 + reinterpret_cast<std::uintptr_t>(face.data.Get());
    hash = hash * 33 + (std::bit_cast<std::uint32_t>(face.size.width) |
                        static_cast<unsigned long long>(std::bit_cast<std::uint32_t>(face.size.height)) << 32);
    hash = hash * 33 + (std::bit_cast<std::uint32_t>(face.spacing) | static_cast<unsigned long long>(face.mode) << 32 |
                        static_cast<unsigned long long>(face.antialias) << 48);
  }
  return hash;
}

Font* NullFont() noexcept { return Vantor::Detail::NullInstance<Font>::instance; }

Reference<Object> ReadWhole(File::InStream& stream) {
  Reference<FontData> data(new (Heap{}) FontData());
  // A file over the limit gives an empty array, which OpenFace refuses; the limit also keeps the
  // size within unsigned int below.
  if (stream.remaining > kMaximumFontBytes) return Reference<Object>(data.Get());
  Array<unsigned char>& bytes = data->GetValue();
  bytes.SetSizeForOverwrite(static_cast<unsigned int>(stream.remaining));
  // Cuts the array to the bytes really read, so a short read leaves no unset bytes at its end.
  bytes.SetSize(stream.Read(bytes.GetData(), bytes.GetSize()));
  return Reference<Object>(data.Get());
}

}  // namespace

Font* Font::Retrieve(Data::Dynamic& rule) {
  // Checked before the fallbacks, so that a fallback never becomes the primary face of a rule that
  // names no file.
  if (PathOf(rule).Empty()) return NullFont();
  Array<FaceDesc>& faces = GetFaceScratch();
  faces.Clear();
  AddFace(faces, rule);
  if (const Nodes* fallback = Find<Nodes>(rule, kFallback))
    for (const Reference<Data::Dynamic>& face : *fallback) AddFace(faces, *face);
  return Retrieve(faces.GetView());
}

// A list none of whose faces opens keeps the null font under its hash, so
// it is not tried again.
Font* Font::Retrieve(ArrayViewOfType<const FaceDesc> faces) {
  const unsigned long long hash = Hash(faces);
  FontTable& table = GetFontTable();
  if (const Reference<Font>* found = table.SearchValue(hash, nullptr)) return found->Get();
  if (faces.Empty()) return NullFont();
  const Reference<Freetype::Font, false> font(
      new (Heap{}) Freetype::Font(faces, GetGeometryRenderer(), static_cast<unsigned int>(GetDensityFactor())));
  Font* result = font->HasFaces() ? static_cast<Font*>(font.Get()) : NullFont();
  // The table takes its reference before the local one ends, which keeps the returned font alive.
  // When no face opened, the null font is stored and the local reference lets the failed font go.
  table.Insert(hash, Reference<Font>(result));
  return result;
}

FontData* RetrieveBlob(File::ResourcePool& pool, WStringView name) {
  const File::FileSystem::Lock lock(pool.GetFileSystem());
  const File::ResourcePool::Factory loader(
      [](File::ResourcePool::Token&, File::InStream& stream) { return ReadWhole(stream); });
  File::ResourcePool::Token& token =
      pool.RetrieveToken(lock, loader, Vantor::Detail::TypeIndexOf<FontData>(), name, {});
  return Cast<FontData>(token.object.Get());
}

}  // namespace Vantor::GLX::Detail

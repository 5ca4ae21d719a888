#include "framework/gui/library/StyleSheet.h"

#include "framework/core/AutoNull.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/PropertySheetErrorRecord.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/ide/client/Global.h"
#include "framework/system/DebugPrint.h"

#include <cstring>

namespace Vantor::GLX {

static_assert(StyleSheet::kErrorKey == Key32("error"));
static_assert(StyleSheet::kGetErrorKey == Key32("GetError"));

namespace {

// The null style sheet is also the null style. It holds nothing and needs
// nothing, so it is made with the first null instances, before the objects
// that point at it.
Vantor::Detail::AutoNullInPlace<kLibraryKey, StyleSheet, Style> gNullStyleSheet(kNullRankRenderer);

using TextBox = ObjectOf<CString>;
using KeyBox = ObjectOf<Key32>;
using ErrorSetter = Data::Detail::Setter<IDE::ErrorRecord>;

StyleSheet& NullStyleSheet() noexcept { return *Vantor::Detail::NullInstance<StyleSheet>::instance; }

IDE::Client& NullClient() noexcept { return *Vantor::Detail::NullInstance<IDE::Client>::instance; }

/// The scale a token asks for: its 4 parameter bytes as a float.
float ScaleOf(const File::ResourcePool::Token& token) noexcept {
  float scale = 1.0f;
  if (token.data.GetSize() == sizeof scale) std::memcpy(&scale, token.data.GetData(), sizeof scale);
  return scale;
}

}  // namespace

/// Keeps the error the reader reports as the sheet's error record, the
/// last one replacing any before it. Nothing is logged or shown.
class StyleSheet::ErrorHandler final : public File::ErrorHandler {
 public:
  explicit ErrorHandler(StyleSheet& sheet) noexcept : mSheet(sheet) {}

  void OnError(ArrayViewOfType<const unsigned char> bytes) const override {
    File::PropertySheet::ErrorRecord record;
    if (!File::PropertySheet::ErrorRecord::Decode(bytes, record)) return;
    Reference<Vantor::Object> error(new (Vantor::Heap{})
                                        IDE::ErrorRecord(mSheet.mFileName, record.line, record.message, CString()));
    mSheet.OnStoreObject(Address::Of<IDE::ErrorRecord>(kErrorKey), error);
  }

 private:
  StyleSheet& mSheet;
};

StyleSheet::StyleSheet(float scale) : Style(scale, Key32()) {}

StyleSheet::~StyleSheet() {
  while (mIncludes.Pop() != 0) {
  }
  mFileName.Clear();
}

Reference<Vantor::Object> StyleSheet::Open(File::ResourcePool::Token& token, File::InStream& stream) {
  Reference<StyleSheet> sheet(new (Vantor::Heap{}) StyleSheet(ScaleOf(token)));
  sheet->mFileName = token.name;
  sheet->OnRemoveObject(Address::Of<IDE::ErrorRecord>(kErrorKey));
  sheet->Read(stream);
  // Live reload rides on this listener; it lives exactly as long as the sheet.
  if (IDE::Global::IsEnabled()) {
    StyleSheet* reloaded = sheet.Get();
    Reference<Vantor::Object> listener(new (Vantor::Heap{}) File::ResourcePool::Listener(
        Core::desktop->GetResourcePool(),
        [reloaded](File::ResourcePoolNotification notification, WStringView name, WStringView) {
          reloaded->OnLocated(notification, name);
        }));
    sheet->OnStoreObject(Address::Of<File::ResourcePool::Listener>(Key32()), listener);
  }
  return Reference<Vantor::Object>(std::move(sheet));
}

void StyleSheet::Read(File::InStream& stream) {
  const File::FileSystem::Lock lock(Core::desktop->GetResourcePool().GetFileSystem());
  // A plain name in an include is looked for next to this file first.
  Reference<File::FileSystem::Locator> here = File::CreateSearchPath(File::SplitFilename(mFileName).Get<0>(), Key32());
  here->Attach(lock, true);
  const File::FileSystem::ScopedLocator attached(*here, lock);
  const Array<unsigned char> bytes = File::ReadToEnd(stream);
  const File::PropertySheet::FormatImpl& format = library->GetStyleSheetFormat();
  format.OnReset(*this);
  format.OnUnpack(bytes.GetView(), *this, ErrorHandler(*this));
}

Vantor::Object& StyleSheet::operator()(Key32 key, Vantor::Object&) {
  if (key != kGetErrorKey) return Vantor::Detail::gNullObject;
  // No record answers the null object rather than an empty record, so
  // that an IDE client takes a sheet that read cleanly for one without error.
  IDE::ErrorRecord* error = ErrorSetter::Get(*this, kErrorKey);
  return error ? static_cast<Vantor::Object&>(*error) : Vantor::Detail::gNullObject;
}

void StyleSheet::OnStoreObject(Address address, Reference<Vantor::Object>& object) {
  if (address.GetKey() == kIncludeKey && object->IsA<TextBox>()) {
    Include(static_cast<TextBox&>(*object).GetValue());
    return;
  }
  if (address.GetKey() == kIdKey && object->IsA<KeyBox>()) {
    SetID(static_cast<KeyBox&>(*object).GetValue());
    return;
  }
  Style::OnStoreObject(address, object);
}

const IDE::ErrorRecord* StyleSheet::GetError() { return ErrorSetter::Get(*this, kErrorKey); }

void StyleSheet::Include(CStringView name) {
  WString path;
  DecodeUTF8(name, path);
  const Reference<StyleSheet> included =
      Detail::RetrieveStyleSheet(Core::desktop->GetResourcePool(), path, 1.0f, NullClient());
  // A sheet that comes back to itself, directly or through others, finds
  // itself still being read; taking it in would recurse or hold itself.
  if (included == &NullStyleSheet() || included == this) {
    Debug::Detail::Print(log, Debug::kLogFailure, "Style sheet", mFileName, "includes", path,
                         "while it is being read; the include is skipped");
    return;
  }
  for (const Reference<StyleSheet>& grandchild : included->mIncludes) mIncludes.Append(grandchild);
  mIncludes.Append(included);
}

namespace Detail {

Reference<StyleSheet> RetrieveStyleSheet(File::ResourcePool& pool, WStringView name, float scale, IDE::Client& client) {
  unsigned char parameters[sizeof scale];
  std::memcpy(parameters, &scale, sizeof scale);
  Reference<StyleSheet> sheet;
  {
    const File::FileSystem::Lock lock(pool.GetFileSystem());
    const File::ResourcePool::Token& token = pool.RetrieveToken(
        lock, &StyleSheet::Open, RunTimeTypeIndex<StyleSheet>::value, name, {parameters, sizeof parameters});
    // A token whose sheet is still being made holds the null object.
    sheet = Cast<StyleSheet>(token.object.Get());
  }
  if (sheet == &NullStyleSheet()) return sheet;
  client.AddFile(name, *sheet);
  for (const Reference<StyleSheet>& included : sheet->GetIncludes())
    client.AddFile(included->GetFileName().GetView(), *included);
  return sheet;
}

Reference<StyleSheet> RetrieveStyleSheet(File::ResourcePool& pool, WStringView base, WStringView name, float scale,
                                         IDE::Client& client) {
  const WString resolved = File::ResolveRelativePath(base, name);
  if (!resolved.Empty()) {
    Reference<StyleSheet> sheet = RetrieveStyleSheet(pool, resolved.GetView(), scale, client);
    if (sheet != &NullStyleSheet()) return sheet;
  }
  return RetrieveStyleSheet(pool, name, scale, client);
}

}  // namespace Detail

}  // namespace Vantor::GLX

#include "instrument/ui/HintFile.h"

#include "framework/core/Dynamic.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/PropertySheetErrorRecord.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Platform.h"
#include "shell/Library.h"

#include <utility>

namespace Plexa {

namespace {

namespace Sheet = Vantor::File::PropertySheet;
using Vantor::CString;
using Vantor::Key32;
using Vantor::WString;
using Vantor::Data::Dynamic;

constexpr Key32 kTitleKey{"title"};
constexpr Key32 kBodyKey{"body"};
constexpr Key32 kStandaloneKey{"standalone"};
constexpr Key32 kTutorialKey{"tutorial"};
constexpr Vantor::WStringView kMandatory{L"mandatory", 9};

/// The hint file with no entries that empty references point at.
class NullHintFile final : public HintFile {
 public:
  NullHintFile() noexcept { Vantor::Detail::NullInstance<HintFile>::instance = this; }
  ~NullHintFile() override { Vantor::Detail::NullInstance<HintFile>::instance = nullptr; }
};

NullHintFile gNullHintFile;

/// Keeps the last error of a read, so that a refused sheet is logged once.
class LastError final : public Vantor::File::ErrorHandler {
 public:
  void OnError(Vantor::ArrayViewOfType<const unsigned char> bytes) const override {
    Sheet::ErrorRecord::Decode(bytes, record);
  }

  mutable Sheet::ErrorRecord record;
};

WString Wide(Vantor::CStringView text) {
  WString wide;
  Vantor::DecodeUTF8(text, wide);
  return wide;
}

const Sheet::String* FindString(Dynamic& block, Key32 key) {
  return Vantor::Data::Detail::Setter<CString>::Find(block, Vantor::Address::Of<Sheet::String>(key));
}

const Sheet::Strings* FindStrings(Dynamic& block, Key32 key) {
  return Vantor::Data::Detail::Setter<Vantor::Array<CString>>::Find(block, Vantor::Address::Of<Sheet::Strings>(key));
}

/// A value as one text: a list (several quoted texts) joined as the reader
/// joins plain values; empty when absent.
WString TextOf(Dynamic& block, Key32 key) {
  if (const Sheet::String* text = FindString(block, key)) return Wide(text->GetValue().GetView());
  WString joined;
  if (const Sheet::Strings* texts = FindStrings(block, key))
    for (const CString& text : texts->GetValue()) {
      if (!joined.Empty()) joined.Append(Vantor::WStringView(L", ", 2));
      joined.Append(Wide(text.GetView()).GetView());
    }
  return joined;
}

Vantor::Array<WString> LinesOf(Dynamic& block, Key32 key) {
  Vantor::Array<WString> lines;
  if (const Sheet::Strings* texts = FindStrings(block, key)) {
    for (const CString& text : texts->GetValue()) lines.Append(Wide(text.GetView()));
    return lines;
  }
  const Sheet::String* text = FindString(block, key);
  lines.Append(text ? Wide(text->GetValue().GetView()) : WString());
  return lines;
}

/// The body, or in the standalone application its own lines where the
/// block has them: a hint that speaks of the host has none to speak of there.
Vantor::Array<WString> BodyOf(Dynamic& block) {
  const bool standalone = Vantor::System::kApplicationType == Vantor::System::kApplicationStandalone;
  if (standalone && (FindStrings(block, kStandaloneKey) || FindString(block, kStandaloneKey)))
    return LinesOf(block, kStandaloneKey);
  return LinesOf(block, kBodyKey);
}

}  // namespace

Vantor::Reference<HintFile> HintFile::Retrieve(Vantor::WStringView name) {
  if (!ORV::Library::Exists()) return Vantor::Reference<HintFile>();
  Vantor::File::ResourcePool& pool = ORV::global->GetResourcePool();
  const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
  const Vantor::File::ResourcePool::Token& token =
      pool.RetrieveToken(lock, &HintFile::Open, Vantor::RunTimeTypeIndex<HintFile>::value, name, {});
  // Listed with the product's files in the IDE's Builder, as its style sheets are.
  ORV::global->GetIDEClient().AddFile(name, *token.object);
  return Vantor::Reference<HintFile>(Vantor::Cast<HintFile>(token.object.Get()));
}

Vantor::Reference<Vantor::Object> HintFile::Open(Vantor::File::ResourcePool::Token& token,
                                                 Vantor::File::InStream& stream) {
  const Vantor::Array<unsigned char> text = Vantor::File::ReadToEnd(stream);
  return Vantor::Reference<Vantor::Object>(Parse(text.GetView(), token.name.GetView()));
}

Vantor::Reference<HintFile> HintFile::Parse(Vantor::ArrayViewOfType<const unsigned char> text,
                                            Vantor::WStringView name) {
  Vantor::Reference<HintFile> file(new (Vantor::Heap{}) HintFile());
  if (text.Empty()) return file;
  Dynamic root;
  Sheet::kStringFormat.OnReset(root);
  const LastError error;
  if (!Sheet::kStringFormat.OnUnpack(text, root, error)) {
    Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogFailure, "hint file", name, "line",
                                 error.record.line + 1, error.record.message.GetView(), "- it gives no hints");
    return file;
  }
  // The reader yields blocks in file order; a later block of the same name
  // replaces an earlier one, as a second entry under one key would.
  Vantor::Sequence<Key32, Entry> sorted;
  const Dynamic* keyMap = Sheet::Format::GetKeyMap(root);
  Sheet::Format::ForEach(root, Vantor::RunTimeTypeIndex<Dynamic>::value, [&](Key32, Vantor::Object& value) {
    auto& block = static_cast<Dynamic&>(value);
    const Vantor::CStringView blockName = Sheet::Format::GetString(block, Sheet::kIdKey);
    // A block named by a reference keeps no name to attach by.
    if (&block == keyMap || blockName.Empty()) return;
    const Key32 id(blockName);
    const WString tutorial = TextOf(block, kTutorialKey);
    sorted.Retrieve(id) = Entry(id, TextOf(block, kTitleKey), BodyOf(block), TutorialFlags(tutorial.GetView()));
  });
  file->mEntries.Reserve(sorted.GetSize());
  for (auto& item : sorted) file->mEntries.Append(std::move(item.value));
  for (const Entry& entry : file->mEntries) file->mIndex.Push(entry.Get<kID>(), &entry);
  return file;
}

const HintFile::Entry* HintFile::Find(Vantor::Key32 id) const {
  const Entry* const* found = mIndex.SearchValue(id, nullptr);
  return found ? *found : nullptr;
}

Vantor::Flags<std::uint8_t> HintFile::TutorialFlags(Vantor::WStringView tutorial) noexcept {
  Vantor::Flags<std::uint8_t> flags;
  if (tutorial.Empty()) return flags;
  flags.Set(kTutorialStep);
  for (unsigned int at = 0; at + kMandatory.GetSize() <= tutorial.GetSize(); ++at)
    if (Vantor::Detail::MatchesAt<Vantor::FoldedMatch>(tutorial.GetData() + at, kMandatory))
      return flags.Set(kMandatoryStep);
  return flags;
}

}  // namespace Plexa

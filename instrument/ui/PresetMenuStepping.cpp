#include "framework/core/Sequence.h"
#include "framework/core/file/Path.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/app/Directory.h"
#include "instrument/ui/PresetMenuImpl.h"

// Previous and next step through the presets beside the loaded one, in
// code-point order of their file names, wrapping at both ends. Only files
// with one of the menu's extensions count: a sample beside the presets is
// never opened as one. Without a loaded file (or when it has gone) both
// open the current folder's first preset.

namespace Plexa {

namespace {

using Names = Vantor::Sequence<Vantor::WString, Vantor::Detail::Null>;

}  // namespace

void PresetMenuImpl::LoadPrevious() { Step(-1); }

void PresetMenuImpl::LoadNext() { Step(1); }

bool PresetMenuImpl::IsPreset(Vantor::WStringView name) const {
  const Vantor::WStringView extension = Vantor::File::GetExtension(name);
  return !extension.Empty() && mExtensions.Search(extension) != Extensions::kNotFound;
}

void PresetMenuImpl::Step(int step) {
  const Vantor::WString& file = mModule->GetFileName();
  const bool loaded = Exists(file.GetView());
  const auto parts = Vantor::File::SplitFilename(file.GetView());
  const Vantor::WString folder(loaded ? parts.Get<0>() : mFolder.GetView());
  const Directory listing(folder.GetView(), false);
  Names presets;
  for (const auto& entry : listing.files)
    if (IsPreset(entry.key.GetView())) presets.Insert(entry.key);
  if (presets.Empty()) return;
  unsigned int target = 0;
  if (loaded) {
    const unsigned int at = presets.Search(parts.Get<1>());
    if (at == Names::kNotFound) return;
    const int count = static_cast<int>(presets.GetSize());
    target = static_cast<unsigned int>(((static_cast<int>(at) + step) % count + count) % count);
  }
  Vantor::WString path(folder);
  path.Append(presets[target].key);
  mEditor->Open(path.GetView());
}

}  // namespace Plexa

#include "instrument/ui/FindFolders.h"

#include "framework/core/Sequence.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/system/Files.h"

#include <algorithm>
#include <utility>

namespace Plexa {

namespace {

using Vantor::Array;
using Vantor::WString;
using Vantor::WStringView;
using Components = Array<WStringView>;

/// One distinct folder of the missing files: its path (ending in "/") and
/// its parts between the strokes (the first empty for an absolute path).
struct Folder {
  WStringView path;
  Components components;
};

/// The length of folder's first count components, each with its stroke.
unsigned int PrefixLength(const Folder& folder, unsigned int count) noexcept {
  unsigned int length = 0;
  for (unsigned int k = 0; k < count; ++k) length += folder.components[k].GetSize() + 1;
  return length;
}

bool Before(WStringView a, WStringView b) noexcept {
  return std::lexicographical_compare(a.GetData(), a.GetData() + a.GetSize(), b.GetData(), b.GetData() + b.GetSize());
}

bool Same(WStringView a, WStringView b) noexcept {
  return a.GetSize() == b.GetSize() && std::equal(a.GetData(), a.GetData() + a.GetSize(), b.GetData());
}

/// Component by component, so that the folders sharing a prefix stand
/// together ("a b/" sorts after "a/c/", which lies inside "a/").
bool InOrder(const Folder& a, const Folder& b) noexcept {
  return std::lexicographical_compare(a.components.GetData(), a.components.GetData() + a.components.GetSize(),
                                      b.components.GetData(), b.components.GetData() + b.components.GetSize(), &Before);
}

/// How many components a and b share from the first.
unsigned int SharedDepth(const Folder& a, const Folder& b) noexcept {
  const unsigned int depth = std::min(a.components.GetSize(), b.components.GetSize());
  unsigned int k = 0;
  while (k < depth && Same(a.components[k], b.components[k])) ++k;
  return k;
}

/// Answers Exists once per distinct prefix.
class ExistsCache {
 public:
  bool Exists(WStringView path) {
    if (const bool* known = mKnown.SearchValue(path, nullptr)) return *known;
    const bool exists = Vantor::System::Exists(path);
    mKnown.Retrieve(path) = exists;
    return exists;
  }

 private:
  Vantor::Sequence<WString, bool> mKnown;
};

/// The distinct folders of files, skipping files without one.
Vantor::Sequence<WString, Vantor::Detail::Null> CollectFolders(Vantor::ArrayViewOfType<const WString> files) {
  Vantor::Sequence<WString, Vantor::Detail::Null> folders;
  for (const WString& file : files) {
    const WStringView folder = Vantor::File::SplitFilename(file.GetView()).Get<0>();
    if (!folder.Empty()) folders.Retrieve(folder);
  }
  return folders;
}

/// candidates without every one that lies below another (a set in order
/// holds a folder's descendants right after it).
Array<WString> WithoutDescendants(const Vantor::Sequence<WString, Vantor::Detail::Null>& candidates) {
  Array<WString> kept;
  for (const auto& candidate : candidates) {
    const WStringView path = candidate.key.GetView();
    if (!kept.Empty()) {
      const WString& root = kept[kept.GetSize() - 1];
      if (Vantor::StartsWith(path, root.GetView())) continue;
    }
    kept.Append(candidate.key);
  }
  return kept;
}

}  // namespace

// Each folder a, paired with every folder b that shares its first part,
// gives the prefix they share when it is missing, and otherwise a's first
// missing prefix below it: the folder whose location locates both. Of
// those, only a's shallowest counts, since the others lie below it: the
// shallowest shared prefix, which in component order is the one shared
// with the first or the last folder of a's run of folders with its first
// part. Prefixes that exist hold for their parents, so the first missing
// one is found by asking upwards from there.
Array<WString> FindFolders(Vantor::ArrayViewOfType<const WString> files) {
  if (files.GetSize() == 1) return Array<WString>();
  const Vantor::Sequence<WString, Vantor::Detail::Null> paths = CollectFolders(files);
  Array<Folder> folders;
  for (const auto& path : paths) {
    // A trailing stroke adds no empty last component.
    const WStringView view = path.key.GetView();
    folders.Append(Folder{view, Vantor::Explode(WStringView(view.GetData(), view.GetSize() - 1), L'/')});
  }
  std::sort(folders.begin(), folders.end(), &InOrder);
  ExistsCache disk;
  Vantor::Sequence<WString, Vantor::Detail::Null> candidates;
  for (unsigned int first = 0, last; first < folders.GetSize(); first = last + 1) {
    // The run of folders with the first part of folders[first].
    last = first;
    while (last + 1 < folders.GetSize() && SharedDepth(folders[first], folders[last + 1]) > 0) ++last;
    for (unsigned int i = first; i <= last; ++i) {
      const Folder& a = folders[i];
      unsigned int depth = std::min(SharedDepth(a, folders[first]), SharedDepth(a, folders[last]));
      while (depth < a.components.GetSize() && disk.Exists(WStringView(a.path.GetData(), PrefixLength(a, depth))))
        ++depth;
      candidates.Retrieve(WStringView(a.path.GetData(), PrefixLength(a, depth)));
    }
  }
  return WithoutDescendants(candidates);
}

}  // namespace Plexa

#include "instrument/ui/FindFolders.h"

#include "framework/core/Sequence.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/system/Files.h"

#include <utility>

namespace Plexa {

namespace {

using Vantor::Array;
using Vantor::WString;
using Vantor::WStringView;
using Components = Array<WStringView>;

/// One distinct folder of the missing files: its path (ending in "/"), its
/// parts between the strokes (the first empty for an absolute path) and one
/// number per part, equal for equal text, so that the walk over every pair
/// compares numbers instead of text.
struct Folder {
  WStringView path;
  Components components;
  Array<unsigned int> ids;
};

/// Numbers each distinct component text once.
class ComponentIds {
 public:
  Array<unsigned int> Of(const Components& components) {
    Array<unsigned int> ids;
    for (const WStringView component : components) {
      const unsigned int next = mIds.GetSize();
      const unsigned int* known = mIds.SearchValue(component, nullptr);
      ids.Append(known ? *known : (mIds.Retrieve(component) = next));
    }
    return ids;
  }

 private:
  Vantor::Sequence<WString, unsigned int> mIds;
};

/// The length of folder's first count components, each with its stroke.
unsigned int PrefixLength(const Folder& folder, unsigned int count) noexcept {
  unsigned int length = 0;
  for (unsigned int k = 0; k < count; ++k) length += folder.components[k].GetSize() + 1;
  return length;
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

/// The walks that start from one folder: whether each of its prefixes
/// exists, asked of the shared cache once per depth, since every pair
/// with that folder first asks about the same prefixes.
class Walker {
 public:
  Walker(const Folder& a, ExistsCache& disk) : mA(a), mDisk(disk) {
    mKnown.SetSize(a.components.GetSize() + 1);
    mKnown.Fill(kUnknown);
  }

  /// How many of a's components the walk towards b keeps: the shared ones,
  /// then, while the path so far exists, a's own, up to the shallower
  /// folder's depth.
  unsigned int Depth(const Folder& b) {
    const unsigned int depth = mA.components.GetSize() < b.components.GetSize() ? mA.components.GetSize()
                                                                                  : b.components.GetSize();
    for (unsigned int k = 0; k < depth; ++k)
      if (mA.ids[k] != b.ids[k] && !PrefixExists(k)) return k;
    return depth;
  }

 private:
  static constexpr signed char kUnknown = -1;

  bool PrefixExists(unsigned int depth) {
    if (mKnown[depth] == kUnknown)
      mKnown[depth] = mDisk.Exists(WStringView(mA.path.GetData(), PrefixLength(mA, depth))) ? 1 : 0;
    return mKnown[depth] == 1;
  }

  const Folder& mA;
  ExistsCache& mDisk;
  Array<signed char> mKnown;
};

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

Array<WString> FindFolders(Vantor::ArrayViewOfType<const WString> files) {
  if (files.GetSize() == 1) return Array<WString>();
  const Vantor::Sequence<WString, Vantor::Detail::Null> paths = CollectFolders(files);
  Array<Folder> folders;
  ComponentIds ids;
  for (const auto& path : paths) {
    // A trailing stroke adds no empty last component.
    const WStringView view = path.key.GetView();
    Components components = Vantor::Explode(WStringView(view.GetData(), view.GetSize() - 1), L'/');
    Array<unsigned int> numbers = ids.Of(components);
    folders.Append(Folder{view, std::move(components), std::move(numbers)});
  }
  ExistsCache disk;
  Vantor::Sequence<WString, Vantor::Detail::Null> candidates;
  Array<bool> depths;
  for (const Folder& a : folders) {
    // Many pairs end at the same depth of a: each depth is one candidate.
    depths.SetSize(a.components.GetSize() + 1);
    depths.Fill(false);
    Walker walker(a, disk);
    for (const Folder& b : folders) depths[walker.Depth(b)] = true;
    // Depth 0 is no folder at all: two paths without a first part in common.
    for (unsigned int depth = 1; depth < depths.GetSize(); ++depth)
      if (depths[depth]) candidates.Retrieve(WStringView(a.path.GetData(), PrefixLength(a, depth)));
  }
  return WithoutDescendants(candidates);
}

}  // namespace Plexa

#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"

#include <algorithm>

// Live reload: the pool tells the sheet that its file changed, and the sheet
// reads the text into a fresh tree, the one a new start would make, then
// carries that tree into the nodes it has, which every object that uses them
// keeps pointing at. Reading into the old nodes themselves would leave the
// children an inherit copied in at the first read beside the ones it copies
// in again, and the objects on the old, emptied ones.

namespace Vantor::GLX {

namespace Detail {

namespace {

void KeepWindowSize(Core::Window&) {}

}  // namespace

WindowFitter st_fitwindow = &KeepWindowSize;

}  // namespace Detail

namespace {

/// What a read stores in a node's map; a read again drops it all first.
unsigned int ValueTypes(unsigned int (&types)[11]) {
  unsigned int count = 0;
  for (unsigned int type : {RunTimeTypeIndex<Data::Dynamic>::value,
                            RunTimeTypeIndex<ObjectOf<Array<Reference<Data::Dynamic>>>>::value,
                            RunTimeTypeIndex<ObjectOf<Key32>>::value, RunTimeTypeIndex<ObjectOf<Array<Key32>>>::value,
                            RunTimeTypeIndex<ObjectOf<Array<int>>>::value,
                            RunTimeTypeIndex<ObjectOf<Array<float>>>::value, RunTimeTypeIndex<ObjectOf<CString>>::value,
                            RunTimeTypeIndex<ObjectOf<Array<CString>>>::value, kResourceRTTIDs[0], kResourceRTTIDs[1],
                            RunTimeTypeIndex<Detail::CStyle>::value})
    if (type != 0) types[count++] = type;
  return count;
}

void RemoveValues(Style& node, const unsigned int* types, unsigned int count) {
  for (unsigned int i = 0; i < count; ++i) node.RemoveAll(types[i]);
  for (Style& child : node) RemoveValues(child, types, count);
}

bool SameName(WStringView a, WStringView b) noexcept {
  return a.GetSize() == b.GetSize() && std::equal(a.begin(), a.end(), b.begin());
}

/// The object takes its style anew, its auto-fit flags applied before and after.
void Restyle(Object& object) {
  const Reference<Style> style(&object.GetBaseStyle());
  const unsigned char flags = object.GetLayoutData().layout_flags;
  const bool x = (flags & kAutoFitX) != 0;
  const bool y = (flags & kAutoFitY) != 0;
  object.EnableAutoFit(x, y);
  object.SetStyle(*Vantor::Detail::NullInstance<Style>::instance);
  object.SetStyle(*style);
  object.EnableAutoFit(x, y);
}

void RestyleBranch(Core::Object& node, const StyleSheet& sheet) {
  if (node.IsA<Object>()) {
    Object& object = static_cast<Object&>(node);
    if (&object.GetBaseStyle().GetRoot() == &sheet) Restyle(object);
  }
  Core::Object::Internal::ForEachChild(node, [&sheet](Core::Object& child) { RestyleBranch(child, sheet); });
}

/// The children of node, oldest first.
Array<Style*> ChildrenOf(Style& node) {
  Array<Style*> children;
  for (Style& child : node) children.Append(&child);
  return children;
}

/// Carries what a fresh read made of a block into node, the same block's
/// node from before, emptied of its values. Each fresh child takes over the
/// first old child of its id and kind that no other took, which keeps its
/// identity and gets what the read gave; one without such a node moves over
/// itself. Either way it goes to the end, so the children follow the read's
/// order after the old ones nothing took, which stay empty.
void Absorb(Style& node, Style& fresh) {
  for (const auto& entry : fresh.GetEntries()) {
    Reference<Vantor::Object> value(entry.value);
    node.OnStoreObject(entry.key, value);
  }
  Array<Style*> old = ChildrenOf(node);
  for (Style* child : ChildrenOf(fresh)) {
    Style* kept = child;
    for (Style*& candidate : old) {
      if (!candidate || candidate->GetID() != child->GetID() || candidate->IsState() != child->IsState()) continue;
      Absorb(*candidate, *child);
      kept = candidate;
      candidate = nullptr;
      break;
    }
    Reference<Vantor::Object> moved(kept);
    node.OnStoreObject(Address::Of<Style>(child->GetID()), moved);
  }
}

bool KeepsItsSize(const Core::Object& content) {
  if (!content.IsA<Object>()) return false;
  const Object& object = static_cast<const Object&>(content);
  return GetFlag(object, kWindowFixedSize, false) || GetFlag(object, kWindowUserSized, false);
}

}  // namespace

void StyleSheet::OnLocated(File::ResourcePoolNotification notification, WStringView name) {
  if (notification != File::kLocated || !SameName(name, mFileName.GetView())) return;
  File::ResourcePool& pool = Core::desktop->GetResourcePool();
  const File::FileSystem::Lock lock(pool.GetFileSystem());
  WString path(mFileName);
  std::uint64_t time = 0;
  Key32 locator;
  File::InStream stream = pool.GetFileSystem().Open(lock, path, time, locator);
  // The pool's next passes compare with the time the file system gives: an
  // edited copy served in the file's place has a time of its own, and with
  // the disk file's time here the file coming back would look unchanged.
  if (time == 0) System::GetFileStamp(path.GetView(), time);
  pool.InsertToken(mFileName.GetView(), time, RunTimeTypeIndex<StyleSheet>::value, *this);
  Refresh(stream);
}

void StyleSheet::Refresh(File::InStream& stream) {
  Debug::Detail::Print(log, Debug::kLogTrace, "Refresh", mFileName);
  const Vantor::Detail::WeakReference<Core::Object> focus(Core::desktop->GetFocus());
  const Reference<StyleSheet> fresh(new (Vantor::Heap{}) StyleSheet(GetScale()));
  fresh->mFileName = mFileName;
  fresh->Read(stream);
  unsigned int types[11];
  RemoveValues(*this, types, ValueTypes(types));
  const Includes included(std::move(mIncludes));
  mIncludes = std::move(fresh->mIncludes);
  SetID(fresh->GetID());
  OnRemoveObject(Address::Of<IDE::ErrorRecord>(kErrorKey));
  Absorb(*this, *fresh);
  for (Core::Window::WindowRef& entry : Core::Desktop::st_windows) {
    Core::Window& window = entry.GetWindow();
    Core::Object& content = window.OnGetContent();
    RestyleBranch(content, *this);
    if (!KeepsItsSize(content)) Detail::st_fitwindow(window);
  }
  Core::desktop->SetFocus(*focus);
}

}  // namespace Vantor::GLX

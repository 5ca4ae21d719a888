/*
 * Keeps a node's children in drawing order in a list stored with the node under a key, and draws
 * them from it or straight from the sibling chain. Callers acquire the list, fill it, then draw
 * it.
 */
#include "framework/gui/style/ZOrder.h"

#include "framework/core/Address.h"

namespace Vantor::GLX::Detail {

ZOrderList* FindZOrder(Core::Object& node, Key32 key) {
  Vantor::Object* stored = nullptr;
  node.OnQueryObject(Address::Of<ZOrderList>(key), stored);
  // The type is checked before the cast; no answer or another type counts as not found.
  return stored && stored->IsA<ZOrderList>() ? static_cast<ZOrderList*>(stored) : nullptr;
}

ZOrderList& AquireZOrder(Core::Object& node, Key32 key, bool& made) {
  made = false;
  if (ZOrderList* found = FindZOrder(node, key)) return *found;
  ZOrderList& list = *new (Heap{}) ZOrderList();
  // The bag takes this reference; what comes back is what it held before.
  Reference<Vantor::Object> stored(list);
  node.OnStoreObject(Address::Of<ZOrderList>(key), stored);
  made = true;
  return list;
}

void FillZOrder(ZOrderList& list, Core::Object& node) {
  // Emptied first, so a refill does not enter children twice. Positions follow the DrawSiblings
  // walk: of three children, the last gets 0 and the first 2.
  list.Clear();
  std::uint16_t position = 0;
  for (Core::Object* child = node.GetLast(); child; child = child->GetPrevious(), ++position)
    list.Insert(ZOrderKey(child->GetZIndex(), position), Vantor::Detail::WeakReference<Core::Object>(child));
}

void DrawSiblings(Core::Matrix& matrix, Core::Object& node) {
  for (Core::Object* child = node.GetLast(); child; child = child->GetPrevious()) DrawChild(matrix, *child);
}

void DrawZOrder(Core::Matrix& matrix, const ZOrderList& list) {
  for (const auto& entry : list) DrawChild(matrix, *entry.value);
}

}  // namespace Vantor::GLX::Detail

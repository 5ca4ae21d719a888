/*
 * Answers index, selection and reveal queries by walking the list's children, and turns drag
 * messages into a reorder. A list-drag asks the owner and then stores a container in the list's
 * bag; later mouse-drags are forwarded to that container, and a mouse-up removes it again. The
 * message code looks for a running reorder in the bag, while the layout code looks at mReorder, so
 * the two have to agree.
 */
#include "framework/gui/widgets/List.h"

#include "framework/core/Address.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "framework/gui/widgets/AxisReorderContainer.h"

namespace Vantor::GLX {

namespace {

using Data::Detail::Setter;

constexpr unsigned int kNoItem = 0xFFFFFFFFu;
// Names the same type and key that GetReorderContainer looks up; if the two differed, removal
// would miss the running container.
const Address kReorderAddress = Address::Of<List::ReorderContainer>(Key32());

}  // namespace

Data::Dynamic List::ReorderContainer::Arguments(Transaction stage, unsigned int from, unsigned int to) {
  Data::Dynamic arguments;
  Setter<Transaction>::Set(arguments, Property::kStage, stage);
  Setter<unsigned int>::Set(arguments, Property::kFrom, from);
  Setter<unsigned int>::Set(arguments, Property::kTo, to);
  return arguments;
}

// The destructor body runs before the list's members and bases are destroyed, so a container
// ending here still finds mReorder and the children in place.
List::~List() { OnRemoveObject(kReorderAddress); }

unsigned int List::OnGetSize() {
  unsigned int count = 0;
  for (const Core::Object* child = GetLast(); child; child = child->GetPrevious()) ++count;
  return count;
}

// Counts the siblings older than child, walking opposite to GetItem: of three children the newest
// gets 2, the oldest 0.
unsigned int List::OnGetIndex(Object& child) {
  if (!child.GetList()) return kNoItem;
  unsigned int index = 0;
  for (const Core::Object* older = child.GetNext(); older; older = older->GetNext()) ++index;
  return index;
}

bool List::OnIsSelected(unsigned int index) {
  const Object* item = GetItem(index);
  return item && item->CheckState(kSelected);
}

void List::OnGetSelection(Selection& out) {
  out.Clear();
  unsigned int index = 0;
  for (const Core::Object* child = GetLast(); child; child = child->GetPrevious(), ++index)
    if (static_cast<const Object&>(*child).CheckState(kSelected)) out.Push(index);
}

void List::OnSelect(unsigned int index) {
  if (Object* item = GetItem(index)) item->SetState(kSelectedState);
}

void List::OnDeselect(unsigned int index) {
  if (Object* item = GetItem(index)) item->ClearState(kSelected);
}

void List::OnReveal(unsigned int index) {
  ViewPort& port = GetContainingViewPort(*this);
  const Object* child = GetItem(index);
  if (&port.GetContent() != this || !child) return;
  // The flow flag doubles as the axis: zero means a horizontal flow.
  const unsigned int axis = GetLayoutData().layout_flags & kFlowY;
  ViewPort::View& view = port.GetView();
  // The child's own length as margin keeps one more item in view beside it.
  const float length = Detail::OnAxis(child->GetSize(), axis);
  port.StartScroll(axis, Detail::CalculateReveal(Detail::OnAxis(view.GetMaxRange(), axis),
                                                 Detail::OnAxis(view.GetOffset(), axis),
                                                 Detail::OnAxis(view.GetViewRange(), axis),
                                                 Detail::OnAxis(child->GetPosition(), axis), length, length));
}

void List::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  // Both out-parameters stay as the caller passed them.
  if (mReorder) return;
  // Always pixel-rounded, whatever the layout provider says.
  const Detail::LayoutPair standard = Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle()));
  accommodate = standard.accommodate;
  align = standard.align;
}

bool List::OnMessage(Object& source, Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == MsgID::kListDrag) {
    const unsigned int index = GetEventIndex(msg, MsgID::kListDrag);
    if (index != kNoItem) return OnListDrag(index);
  } else if (id == MsgID::kMouseDrag) {
    const Point* delta = IsDrag(msg);
    if (ReorderContainer* container = delta ? GetReorderContainer() : nullptr) {
      // Held: an owner's answer to a request may let the list go.
      const Reference<ReorderContainer> held(container);
      container->OnMouseDrag(*delta);
      return true;
    }
  } else if (id == MsgID::kMouseUp) {
    // The release is not consumed: the base class still gets it, after the reorder has ended.
    OnRemoveObject(kReorderAddress);
  }
  return AbstractList::OnMessage(source, msg);
}

// With three children, index 2 takes two steps to the newest, and index 3 runs off the chain and
// gives null.
Object* List::GetItem(unsigned int index) const noexcept {
  const Core::Object* child = GetLast();
  for (; child && index > 0; --index) child = child->GetPrevious();
  return static_cast<Object*>(const_cast<Core::Object*>(child));
}

// Returns true on every path, so the drag message is consumed even when no reorder starts.
bool List::OnListDrag(unsigned int index) {
  const unsigned int size = OnGetSize();
  if (size < 2 || index >= size) return true;
  Selection selection;
  OnGetSelection(selection);
  if (selection.GetSize() != 1) return true;
  Vantor::Detail::WeakReference<Core::Object> self(this);
  // From and to are equal because nothing has moved yet.
  if (!Detail::EmitRequest(self, MsgID::kListReorder, ReorderContainer::Arguments(kTransactionBegin, index, index)))
    return true;
  // A running reorder ends before the next starts: its end puts the children
  // back, takes its clock from the bag and lifts the item's state.
  OnRemoveObject(kReorderAddress);
  // Ending the old reorder reports to the owner, who may drop the list; self then no longer
  // resolves to this, and no member may be touched.
  if (&*self != this) return true;
  Reference<Vantor::Object> container(
      (GetLayoutData().layout_flags & kFlowY)
          ? static_cast<Vantor::Object*>(new (Vantor::Heap{}) AxisReorderContainer<Detail::YAxis>(*this, index))
          : new (Vantor::Heap{}) AxisReorderContainer<Detail::XAxis>(*this, index));
  // The bag entry keeps the container running once the local reference is gone.
  OnStoreObject(kReorderAddress, container);
  return true;
}

List::ReorderContainer* List::GetReorderContainer() { return Setter<ReorderContainer>::Get(*this, Key32()); }

}  // namespace Vantor::GLX

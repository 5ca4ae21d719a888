/*
 * Implements the tree node: linking it under a parent, marking it dirty, and its renderer, z-order
 * and input entry points. A change sets a bit in mDirty, and Propagate carries what each mMask
 * lets through up the ancestors; Visit later picks the update and refresh functions by those bits.
 * Move links a node and Remove unlinks it; both mark the old parent before the links change, then
 * choose the attach or detach pass by the bits in mEnable. Null instances stand in for a missing
 * parent, window or renderer, and marking needs a living desktop, which counts the changes.
 */
#include "framework/gui/tree/Object.h"

#include "framework/core/AutoNull.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/WindowProcessor.h"

#include <cstring>

namespace Vantor::GLX::Core {

namespace {

// The null renderer is the tree's; it is registered here, beside the node
// every user of the tree links.
Vantor::Detail::AutoNullInPlace<kLibraryKey, NullRenderer, Renderer> gNullRenderer(kNullRankRenderer);

Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Object>::instance; }

/// Bit for bit: +0 and -0 differ, a NaN equals the same NaN.
template <class T>
bool SameBits(const T& a, const T& b) noexcept {
  // Setting the same NaN twice therefore marks nothing the second time, where == would see a
  // change at every call.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

Vantor::Object* ZRegistryFactory(void*) { return new (Heap{}) Object::Internal::ZRegistry(); }

Address ZRegistryAddress() noexcept { return Address::Of<Object::Internal::ZRegistry>(Key32()); }

Address RendererAddress() noexcept { return Address::Of<Renderer>(Key32()); }

}  // namespace

Object::Object(Vantor::Object& layoutData)
    : mWindow(Vantor::Detail::NullInstance<Window>::instance),
      mParent(&NullObject()),
      mAccommodate(&Internal::OnAlignNull),
      mAlign(&Internal::OnAlignNull),
      mRenderer(Vantor::Detail::NullInstance<Renderer>::instance),
      mLayoutData(&layoutData) {}

Object::~Object() {
  // Derived parts are gone: no derived hook runs from here on.
  Internal::Remove(*mParent, *this, Internal::kDetachLeaveParent | Internal::kDetachDying);
  // The bases then repoint the weak references, release the children newest
  // first, unlink an embedded node from its parent without a release and
  // destroy the property bag.
}

bool Object::OnReleaseData(void* context) {
  while (Object* child = GetLast()) {
    // Remove drops the list's retain, so this reference keeps the child alive to the end of the
    // pass.
    const Reference<Object> held(child);
    // The flag byte guards against re-entry: when it is nonzero the child's own release is
    // skipped. Otherwise it is raised during the call and then holds the call's answer, 1 or 0.
    const unsigned char guard = child->GetFlags();
    child->SetFlags(static_cast<unsigned char>(guard + 1));
    if (guard == 0) child->SetFlags(child->OnReleaseData(context) ? 1 : 0);
    Internal::Remove(*child->mParent, *child, Internal::kDetachLeaveParent);
  }
  Data::Dynamic::Clear();
  // mRenderer is a bare pointer, and the renderer SetRenderer stored may go with the properties
  // cleared above.
  mRenderer = Vantor::Detail::NullInstance<Renderer>::instance;
  return context != nullptr;
}

// The sibling argument only fills the place; kTop does not read it.
void Object::SetParent(Object& parent) { Move(parent, parent, Link::kTop); }

void Object::InsertBefore(Object& sibling) { Move(*sibling.mParent, sibling, Link::kBefore); }

void Object::InsertAfter(Object& sibling) { Move(*sibling.mParent, sibling, Link::kAfter); }

void Object::Move(Object& parent, Object& sibling, Link link) {
  const unsigned char mask = mMask;
  // Opened for the length of the move, so the accommodate mark below reaches the new parent even
  // when RebuildLayout(false) had closed this node's mask.
  mMask = 0xFF;
  Object& old = *mParent;
  // The old parent measures again.
  mDirty |= kDirtyAccommodate;
  Internal::Propagate(old, kDirtyDescendant | kDirtyAccommodate);
  Internal::Damage(old);
  Internal::CountChange();
  mParent = &parent;
  if (mEnable & kEnableZIndex)
    if (Internal::ZRegistry* registry = Internal::FindRegistry(old)) Internal::LeaveRegistry(*registry, old, *this);
  // Moving keeps the old list's retain for the new list; a node in no list gets one.
  switch (link) {
    case Link::kTop:
      parent.Add(*this);
      break;
    // The list runs from top to bottom, so before a sibling means next in the list: with C, B, A
    // and A at the bottom, putting X before B gives C, B, X, A.
    case Link::kBefore:
      parent.AddNext(*this, sibling);
      break;
    case Link::kAfter:
      parent.AddPrevious(*this, sibling);
      break;
  }
  Internal::Mark(*this, kDirtyAccommodate);
  Internal::Attach(*parent.mWindow, *this);
  // Marked before it had the window: the window learns of it now, so a frame that draws only damage draws it.
  Internal::Damage(*this);
  mMask = mask;
}

void Object::Detach() { Internal::Remove(*mParent, *this, Internal::kDetachLeaveParent); }

void Object::Clear() {
  for (Object* child = GetFirst(); child;) {
    // Read first, because Remove unlinks the child and may destroy it.
    Object* next = child->GetNext();
    Internal::Remove(*this, *child, Internal::kDetachLeaveParent);
    child = next;
  }
}

void Object::SendTop() {
  // A node without a predecessor is on top already, so nothing is marked.
  if (!GetList() || GetPrevious() == nullptr) return;
  GetList()->Add(*this);
  Internal::Mark(*this, kDirtyRealign);
}

void Object::SendBottom() {
  if (!GetList() || GetNext() == nullptr) return;
  // Index 0 is the bottom, the end of the list that the GetNext test above looks for.
  SetIndex(0);
  Internal::Mark(*this, kDirtyRealign);
}

void Object::SetRect(const Rect& rect) {
  const Rect now{mPosition.x, mPosition.y, mSize.width, mSize.height};
  if (SameBits(now, rect)) return;
  mPosition = {rect.x, rect.y};
  mSize = {rect.width, rect.height};
  Internal::Mark(*this, kDirtyRealign);
}

void Object::SetPosition(const Point& position) {
  if (SameBits(mPosition, position)) return;
  mPosition = position;
  // Only the position changed, so this node gets no realign bit; the redraw bit and the damage go
  // to the parent.
  Internal::Mark(*mParent, kDirtyRedraw);
}

void Object::SetSize(const Size& size) {
  if (SameBits(mSize, size)) return;
  mSize = size;
  Internal::Mark(*this, kDirtyRealign);
}

void Object::SetScale(const Scale& scale) {
  if (SameBits(mScale, scale)) return;
  mScale = scale;
  Internal::Mark(*this, kDirtyRealign);
}

void Object::Update() {
  // The update bit itself never travels up.
  mDirty |= kDirtyUpdate;
  Internal::Propagate(*mParent, kDirtyDescendant);
  Internal::CountChange();
}

void Object::Accommodate() { Internal::Mark(*this, kDirtyAccommodate); }

void Object::Realign() { Internal::Mark(*this, kDirtyRealign); }

void Object::Redraw() { Internal::Mark(*this, kDirtyRedraw); }

void Object::RebuildLayout(bool propagate) {
  constexpr unsigned char kLayoutBits = kDirtyRebuildLayout | kDirtyAccommodate | kDirtyRealign;
  // The choice outlives this call: with propagate false, later rebuild, accommodate and realign
  // bits from this node or from below it stop here, until a call with true opens the mask again.
  mMask = static_cast<unsigned char>((mMask & ~kLayoutBits) | (propagate ? kLayoutBits : 0));
  mDirty |= kDirtyRebuildLayout;
  Internal::Damage(*this);
  Internal::Propagate(*mParent, propagate ? kDirtyDescendant | kDirtyAccommodate : kDirtyDescendant);
  Internal::CountChange();
}

void Object::EnableOnClock(bool enable) {
  // The clock list holds attached nodes only; a node outside a window just keeps the bit.
  if (mEnable & kEnableAttached) {
    if (enable)
      desktop->AddToClock(*this);
    else
      desktop->RemoveFromClock(*this);
  }
  Internal::SetEnable(*this, kEnableClock, enable);
}

void Object::EnableOnAttachDetachWindow(bool enable) { Internal::SetEnable(*this, kEnableAttachDetach, enable); }

void Object::EnableClip(bool x, bool y) {
  constexpr unsigned char kClip = kDisplayClipX | kDisplayClipY;
  mDisplay = static_cast<unsigned char>((mDisplay & ~kClip) | (x ? kDisplayClipX : 0) | (y ? kDisplayClipY : 0));
  Internal::Mark(*this, kDirtyRedraw);
}

void Object::SetRenderer(Renderer& renderer, signed char zIndex) {
  Reference<Vantor::Object> kept(renderer);
  OnStoreObject(RendererAddress(), kept);
  // Another renderer draws the node otherwise, even before anything marks it.
  if (&renderer != mRenderer || zIndex != mZIndex) Internal::Damage(*this);
  mRenderer = &renderer;
  // The rest deals with the z-index alone: going from 0 to 3 registers the node with its parent,
  // from 3 to 0 takes it out, and from 3 to 5 finds it registered already.
  if (zIndex == mZIndex) return;
  Object& parent = *mParent;
  Internal::ZRegistry& registry = Internal::AquireRegistry(parent);
  mZIndex = zIndex;
  Internal::SetEnable(*this, kEnableZIndex, zIndex != 0);
  if (zIndex != 0)
    Internal::JoinRegistry(parent, *this);
  else
    Internal::LeaveRegistry(registry, parent, *this);
}

void Object::SetMouseCursor(System::MouseCursor cursor) {
  mCursor = cursor;
  // Makes the next frame run its mouse update, so the cursor can change under a pointer that
  // rests.
  desktop->SetMouseStateDirty();
}

bool Object::HasWindow() const noexcept { return Internal::IsReal(*mWindow); }

void Object::Focus() { desktop->SetFocus(*this); }

void Object::StartDrag(System::MouseCursor drag, System::MouseCursor noDrop) {
  Window::Processor::StartDrag(*this, drag, noDrop);
}

void Object::DropDrag() {
  // Only the node being dragged can drop; the call does nothing on any other.
  if (&desktop->GetDragSource() == this) Window::Processor::PerformDrop();
}

// Unlike DropDrag this does not compare the caller with the drag source, so it can be called on
// any node.
void Object::CancelDrag() { Window::Processor::CancelDrag(); }

Object& Object::FindMouseOver(Matrix& matrix, MouseOver reason, unsigned char extra, const Point& point) {
  // A search without a target returns the null object, never a null pointer.
  Object* hit = &NullObject();
  Internal::kMouseOverFns[kReturnChildren](matrix, *this, reason, extra, point, hit);
  return *hit;
}

// Without damage: a leaf whose align changes its picture marks itself, and a moved or rescaled branch
// marks its own node.
void RealignBranch(Object& branch) {
  Object* child = branch.GetLast();
  if (!child) {
    // Only leaves are marked directly. Inner nodes get the bit from below, as far as the masks on
    // the way let it through.
    Object::Internal::MarkLayout(branch, Object::kDirtyRealign);
    return;
  }
  for (; child; child = child->GetPrevious()) RealignBranch(*child);
}

// The default hooks do nothing, take the node in a hit test and decline the rest.

void Object::OnClock(float) {}
void Object::OnAttachWindow() {}
void Object::OnDetachWindow() {}
void Object::OnUpdate() {}
void Object::OnFocus() {}
void Object::OnLoseFocus() {}
Return Object::OnMouseOver(MouseOver, unsigned char) { return kReturnTake; }
void Object::OnMouseEnter() {}
void Object::OnMouseLeave() {}
Return Object::OnMouseClick(unsigned char) { return kMouseCaptureNone; }
void Object::OnMouseDrag(const Point&) {}
void Object::OnMouseRelease() {}
void Object::OnMouseWheel(const Point&) {}
bool Object::OnKeyPress(System::KeyCode, bool) { return false; }
void Object::OnKeyRelease(System::KeyCode) {}
bool Object::OnCharacter(wchar_t) { return false; }
bool Object::OnDragOver(Object&) { return false; }
void Object::OnDragEnter(Object&) {}
void Object::OnDragLeave(Object&) {}
void Object::OnDragDrop(Object&) {}
bool Object::OnDropExternal(const Vantor::Object&) { return false; }

// Internal: the helpers the passes and the operations above share.

void Object::Internal::OnAlignNull(Object&, Vantor::Object&) {}

void Object::Internal::Mark(Object& node, unsigned char bit) noexcept {
  Damage(node);
  MarkLayout(node, bit);
}

void Object::Internal::MarkLayout(Object& node, unsigned char bit) noexcept {
  node.mDirty |= bit;
  // The node takes the bit whatever its mask says; the mask only limits what the parent hears.
  // With accommodate masked out, the parent learns just that a descendant is dirty.
  Propagate(*node.mParent, static_cast<unsigned char>((node.mMask & bit) | kDirtyDescendant));
  CountChange();
}

// Sets bits on at and its ancestors, dropping at each step those the ancestor's mask holds back.
// With descendant and accommodate under way, an ancestor that masks accommodate gets both, and its
// parent gets descendant only. The walk ends at the first ancestor that has all the remaining
// bits, so repeated marks in one branch stay cheap.
void Object::Internal::Propagate(Object& at, unsigned char bits) noexcept {
  // The null object is its own parent and stops the walk.
  for (Object* ancestor = &at; (ancestor->mDirty & bits) != bits; ancestor = ancestor->mParent) {
    ancestor->mDirty |= bits;
    bits &= ancestor->mMask;
  }
}

void Object::Internal::CountChange() noexcept { desktop->CountChange(); }

// Returns null when the parent has no registry and makes none, so Move can leave an old parent
// without creating one there.
Object::Internal::ZRegistry* Object::Internal::FindRegistry(Object& parent) {
  Vantor::Object* found = nullptr;
  parent.OnQueryObject(ZRegistryAddress(), found);
  return found ? static_cast<ZRegistry*>(found) : nullptr;
}

// Passes a factory along, so a parent without a registry gets one; the result is used without a
// null check.
Object::Internal::ZRegistry& Object::Internal::AquireRegistry(Object& parent) {
  return *static_cast<ZRegistry*>(parent.Aquire(ZRegistryAddress(), &ZRegistryFactory, nullptr));
}

void Object::Internal::JoinRegistry(Object& parent, Object& node) {
  AquireRegistry(parent).GetValue().Retrieve(&node);
  parent.mDisplay |= kDisplayZOrdered;
}

void Object::Internal::LeaveRegistry(ZRegistry& registry, Object& parent, Object& node) {
  RemoveKey(registry.GetValue(), &node);
  // The parent stays z-ordered until its last registered child goes: with two registered, the
  // first to leave keeps the flag and the second clears it.
  const bool ordered = !registry.GetValue().Empty();
  parent.mDisplay =
      static_cast<unsigned char>(ordered ? parent.mDisplay | kDisplayZOrdered : parent.mDisplay & ~kDisplayZOrdered);
}

void Object::Internal::Attach(Window& window, Object& node) {
  // Only the low four enable bits choose the member; the mouse-over and focus bits, 0x10 and 0x20,
  // play no part in attaching.
  const unsigned int index = (IsReal(window) ? kAttachToRealWindow : 0u) + (node.mEnable & 0x0Fu);
  kAttachFns[index](window, node);
}

void Object::Internal::Remove(Object& parent, Object& node, unsigned char extra) {
  // Marked before the detach pass, which may run OnDetachWindow; that handler may destroy the
  // parent or the node.
  Mark(parent, kDirtyAccommodate);
  // The enable bits and the extra bits together are the table index: an attached node on the clock
  // list, 0x0A, that leaves its parent, 0x40, runs member 0x4A.
  kDetachFns[node.mEnable | extra](&parent, &node);
}

void Object::Internal::Visit(Object& node) {
  // Phases already running on this node are masked out, so a handler that leads back here does not
  // start them again.
  const unsigned char free = static_cast<unsigned char>(~RunningPhases(node.mBusy));
  st_updatefns[node.mDirty & free & 3u](node);
  // mDirty is read anew, so bits the update step has just set are handled in this same visit.
  st_refreshfns[node.mDirty & free](node);
}

void Object::Internal::Refresh(Object& node) {
  // Graphics access stays open for the whole visit.
  const Context scope;
  Visit(node);
}

bool Object::Internal::IsReal(const Window& window) noexcept {
  return &window != Vantor::Detail::NullInstance<Window>::instance;
}

}  // namespace Vantor::GLX::Core

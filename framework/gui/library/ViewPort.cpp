#include "framework/gui/library/ViewPort.h"

#include "framework/core/Address.h"
#include "framework/core/AutoNull.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/AutoScroll.h"
#include "framework/gui/library/CoordinatesImpl.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/library/ViewPortPrivate.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/NullInstances.h"

namespace Vantor::GLX {

namespace {

/// The view port of objects outside every view port: it shows the null view
/// and, being shared, keeps nothing stored in it.
class NullViewPort final : public ViewPort {
 public:
  NullViewPort() : ViewPort(*Vantor::Detail::NullInstance<View>::instance, Bodiless{}) {}
  void OnStoreObject(Address, Reference<Vantor::Object>&) override {}
};

// After the null window's rank: it is a styled object that holds the null
// bar, so it is made after both and let go before them.
Vantor::Detail::AutoNullInPlace<kLibraryKey, NullViewPort, ViewPort> gNullViewPort(kNullRankWindow + 1);

const Address kAutoScrollAddress = Address::Of<ViewPort::Private::AutoScroll>(Key32());

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }
/// A part's child style, or the null style: every part is optional, a sheet leaves out the bars a
/// view port does not show and the body and content it does not style.
Style& PartOf(const Style& style, Key32 id) noexcept { return Detail::OptionalChild(style, id); }
AbstractViewBar& NullBar() noexcept { return *Vantor::Detail::NullInstance<AbstractViewBar>::instance; }
/// Whether object is within, or is, ancestor.
bool IsWithin(const Core::Object& object, const Core::Object& ancestor) noexcept {
  for (const Core::Object* node = &object; !IsNull(*node); node = &node->GetParent())
    if (node == &ancestor) return true;
  return false;
}

Reference<AbstractViewBar> CreateNullBar(ViewPort&) { return Reference<AbstractViewBar>(NullBar()); }
Reference<AbstractViewBar> CreateScrollBar(ViewPort& viewPort) { return ViewPort::Private::st_barmakers[0](viewPort); }
Reference<AbstractViewBar> CreatePaginator(ViewPort& viewPort) { return ViewPort::Private::st_barmakers[1](viewPort); }

ViewPort::View& MakeView(bool zoomable, bool invertX, bool invertY) {
  if (zoomable) return *new (Vantor::Heap{}) CoordinatesImpl<true>(invertX, invertY);
  return *new (Vantor::Heap{}) CoordinatesImpl<false>(false, false);
}

constexpr Key32 kFloat("float");
constexpr Key32 kTrue("true");

/// The float bit of a bar's child style: its "float" key when it has one.
unsigned char FloatBit(Style& bar, unsigned char bit, unsigned char flags) {
  const Key32 value = Data::Detail::Setter<Key32>::Get(bar, kFloat, Key32());
  if (value == Key32()) return flags;
  return static_cast<unsigned char>(value == kTrue ? flags | bit : flags & ~bit);
}

}  // namespace

// Constant addresses, so a caller's factory compares equal before and after the widgets install theirs.
const ViewPort::BarFactory ViewPort::kCreateScrollBar = &CreateScrollBar;
const ViewPort::BarFactory ViewPort::kCreatePaginator = &CreatePaginator;
const ViewPort::BarFactory ViewPort::kCreateNullBar = &CreateNullBar;
ViewPort::BarFactory ViewPort::Private::st_barmakers[3] = {&CreateNullBar, &CreateNullBar, &CreateNullBar};

ViewPort::CStyle::CStyle(Style& style)
    : body(PartOf(style, Key32("body"))),
      content(PartOf(style, Key32("content"))),
      x(PartOf(style, Key32("x"))),
      y(PartOf(style, Key32("y"))) {
  floatFlags = FloatBit(*y, 2, FloatBit(*x, 1, floatFlags));
}

Reference<const ViewPort::CStyle> ViewPort::CStyle::Of(Style& style) {
  using Setter = Data::Detail::Setter<CStyle>;
  if (CStyle* cached = Setter::Get(style, Key32("CStyle"))) return Reference<const CStyle>(cached);
  // Returned held: a style that keeps nothing (the null style) does not keep it either.
  Reference<CStyle> made(new (Vantor::Heap{}) CStyle(style));
  Setter::Set(style, Key32("CStyle"), *made);
  return Reference<const CStyle>(made.Get());
}

ViewPort::ViewPort(bool zoomable, bool invertX, bool invertY)
    : ViewPort(MakeView(zoomable, invertX, invertY),
               static_cast<unsigned char>((zoomable ? kModeZoomable : 0) | (invertX ? kModeInvertX : 0) |
                                          (invertY ? kModeInvertY : 0))) {}

ViewPort::ViewPort(View& view) : ViewPort(view, 0) {}

ViewPort::ViewPort(View& view, Bodiless)
    : mView(view),
      mCStyle(CStyle::Of(NullStyle())),
      mModeFlags(0),
      mBody(*Vantor::Detail::NullInstance<Object>::instance),
      mContent(*Vantor::Detail::NullInstance<Object>::instance),
      mAlignFunction(Detail::GetStandardLayout(0).align),
      mFactories{&CreateNullBar, &CreateNullBar},
      mBars{Reference<AbstractViewBar>(NullBar()), Reference<AbstractViewBar>(NullBar())} {}

ViewPort::ViewPort(View& view, unsigned char modeFlags)
    : mView(view),
      mCStyle(CStyle::Of(NullStyle())),
      mModeFlags(modeFlags),
      mBody(new (Vantor::Heap{}) Private::Body(*this)),
      mContent(*Vantor::Detail::NullInstance<Object>::instance),
      mAlignFunction(Detail::GetStandardLayout(0).align),
      mBars{Reference<AbstractViewBar>(NullBar()), Reference<AbstractViewBar>(NullBar())} {
  const BarFactory factory = IsZoomable() ? &Private::CreateZoomBar : kCreateScrollBar;
  mFactories[0] = mFactories[1] = factory;
  Data::Detail::Setter<View>::Set(*this, Key32(), *mView);
  mBody->EnableAutoFit(false, false);
  mBody->EnableClip(true, true);
  mBody->EnableMouse(false, false);
  mBody->SetAlignment(kPositioningInline, kOrientationFit, kOrientationFit);
  mBody->SetParent(*this);
}

ViewPort::~ViewPort() { Data::Dynamic::Clear(); }

Object& ViewPort::GetBody() const noexcept { return *mBody; }

void ViewPort::SetContent(Object& content) {
  const Reference<Object> old(mContent);
  old->OnRemoveObject(Data::Detail::Setter<View>::AddressOf(Key32()));
  if (!IsNull(*old)) old->Detach();
  mContent = &content;
  mView->SetContent(content);
  // The shared null object is never put in a tree: no content is left.
  if (IsNull(content)) return;
  Data::Detail::Setter<View>::Set(content, Key32(), *mView);
  if (mCStyle->content.Get() != &NullStyle()) content.SetStyle(*mCStyle->content);
  content.SetAlignment(kPositioningAbsolute, kOrientationFit, kOrientationFit);
  content.SetParent(*mBody);
  content.SendBottom();
  SetDelegate(MsgID::kKeyDown, Detail::CreateForwarding(*this, content, MsgID::kKeyDown));
  SetDelegate(MsgID::kKeyUp, Detail::CreateForwarding(*this, content, MsgID::kKeyUp));
}

void ViewPort::EnableBodyAutoFit(bool x, bool y) { mBody->EnableAutoFit(x, y); }

void ViewPort::SetViewBarCtrs(BarFactory x, BarFactory y, bool fillX, bool fillY) {
  DropBars();
  mFactories[0] = x;
  mFactories[1] = y;
  mFill[0] = fillX;
  mFill[1] = fillY;
  if (!x) mBarFlags &= static_cast<unsigned char>(~kBarX);
  if (!y) mBarFlags &= static_cast<unsigned char>(~kBarY);
  RebuildLayout(GetLayoutData().propagate);
}

void ViewPort::EnableViewBars(bool x, bool y) {
  DropBars();
  mBarFlags = static_cast<unsigned char>((x && mFactories[0] ? kBarX : 0) | (y && mFactories[1] ? kBarY : 0));
  RebuildLayout(GetLayoutData().propagate);
}

void ViewPort::EnableClip(bool x, bool y) {
  mClipFlags = static_cast<unsigned char>((x ? kClipX : 0) | (y ? kClipY : 0));
  OnSetStyle(GetAppliedStyle());
}

void ViewPort::DropBars() {
  DropBar(false);
  DropBar(true);
}

void ViewPort::DropBar(bool y) {
  if (mBarState[y] == kNoBar) return;
  mBarState[y] = kNoBar;
  if (!IsNull(*mBars[y])) mBars[y]->Detach();
  mBars[y] = &NullBar();
}

void ViewPort::OnSetStyle(const Style& style) {
  Object::OnSetStyle(style);
  mCStyle = CStyle::Of(const_cast<Style&>(style));
  const bool x = (mClipFlags & kClipX) != 0, y = (mClipFlags & kClipY) != 0;
  // Bars floating on both axes lie over the body, so the view port clips them too.
  const bool own = mCStyle->floatFlags == 3;
  Core::Object::EnableClip(own && x, own && y);
  mBody->EnableClip(!own && x, !own && y);
  mBody->SetStyle(*mCStyle->body);
  for (bool axis : {false, true})
    if (!IsNull(*mBars[axis])) mBars[axis]->SetStyle(axis ? *mCStyle->y : *mCStyle->x);
  if (mCStyle->content.Get() != &NullStyle()) mContent->SetStyle(*mCStyle->content);
}

void ViewPort::OnStoreObject(Address address, Reference<Vantor::Object>& object) {
  if (address == Data::Detail::Setter<Object>::AddressOf(Key32()) && object.Get() && object->IsA<Object>())
    SetContent(static_cast<Object&>(*object));
  Object::OnStoreObject(address, object);
}

Vantor::Object& ViewPort::operator()(Key32 key, Vantor::Object& value) {
  using Byte = ObjectOf<unsigned char>;
  if (key == kEnableViewBarX && value.IsA<Byte>())
    EnableViewBars(static_cast<Byte&>(value).GetValue() != 0, ViewBarsEnabled().second);
  else if (key == kEnableViewBarY && value.IsA<Byte>())
    EnableViewBars(ViewBarsEnabled().first, static_cast<Byte&>(value).GetValue() != 0);
  else if (key == kSetContent && value.IsA<Object>()) {
    SetContent(static_cast<Object&>(value));
    return value;
  }
  return Object::operator()(key, value);
}

void ViewPort::OnFocus() { Core::desktop->SetFocus(*mContent); }

void ViewPort::StartAutoScroll(float step, bool always) {
  always = always || IsWithin(Core::desktop->GetDragSource(), *this);
  Reference<Vantor::Object> scroll(new (Vantor::Heap{}) Private::AutoScroll(*this, step, always));
  OnStoreObject(kAutoScrollAddress, scroll);
}

void ViewPort::StopAutoScroll() { OnRemoveObject(kAutoScrollAddress); }

ViewPort& GetContainingViewPort(const Core::Object& object) noexcept {
  // The null object is its own parent, so every walk ends there.
  for (const Core::Object* node = &object; !IsNull(*node); node = &node->GetParent())
    if (node->IsA<ViewPort>()) return const_cast<ViewPort&>(static_cast<const ViewPort&>(*node));
  return *Vantor::Detail::NullInstance<ViewPort>::instance;
}

ViewPort::View& GetContainingView(const Core::Object& object) noexcept {
  return GetContainingViewPort(object).GetView();
}

void SetStyle(ViewPort& viewPort, const Style& style) {
  viewPort.Object::SetStyle(style);
  viewPort.GetContent().SetStyle(PartOf(style, Key32("content")));
}

}  // namespace Vantor::GLX

// Brought in by every program that links the library (see Value.cpp).
extern "C" {
extern const unsigned char kerf_glx_null_view_port;
const unsigned char kerf_glx_null_view_port = 1;
}

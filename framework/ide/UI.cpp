/*
 * Runs the inspector from its settings entry to the overlays on screen. The constructor builds the
 * pages and restores the page and track flag, which the destructor writes back. A focus change
 * comes from the desktop's signal through mFocusListener to OnFocusChange and OnFocus, which
 * accepts objects under a known root, tells the shown page and puts the overlays into that root's
 * window. OnClock then watches the tree for changes and lets FollowInspected place the overlays.
 * Switching tracking goes through OnUpdate, which moves the listener between the desktop's signal
 * and mIdle.
 */
#include "framework/ide/UI.h"

#include "framework/core/Node.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Restart.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/StyleRecord.h"
#include "framework/ide/ConsolePanel.h"

#include <cstdint>
#include <cstring>

namespace Vantor::IDE {

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;

constexpr Key32 kUIStyle{"UI"};
constexpr unsigned int kStateSize = 5;
constexpr System::KeyCode kRestartKey = System::kKeyF5;
/// Where a tab keeps its page index.
constexpr Key32 kUserData{"UserData"};

// In the order of UI::Page, since the index also selects the tab and the selector's item.
const wchar_t* const kTabNames[3] = {L"Objects", L"Performance", L"Layers"};

GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }
// Parents and weak references that lead nowhere end in this instance, not in a null pointer, so
// absence is tested by comparing addresses with it.
GLX::Core::Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<GLX::Core::Object>::instance; }

// A missing id gives the null style, on which a further lookup still works; CStyle relies on this
// when it looks up "SubGroup" in a bar that may be missing.
GLX::Style& ChildOf(GLX::Style& style, const char* id) { return style.QueryChildByID(Key32(id), NullStyle()); }

/// Whether node is ancestor or lies below it.
bool IsWithin(const GLX::Core::Object& node, const GLX::Core::Object& ancestor) {
  // A node counts as lying within itself. The null object ends the walk before it is compared, so
  // it is never found as an ancestor.
  for (const GLX::Core::Object* at = &node; at != &NullObject(); at = &at->GetParent())
    if (at == &ancestor) return true;
  return false;
}

/// The stored page and track flag; (0, false) without a usable entry.
void ReadState(Data::Dynamic& settings, unsigned int& page, bool& track) {
  page = UI::kObjects;
  track = false;
  const Bytes* stored = BytesSetter::Find(settings, BytesSetter::AddressOf(UI::kStateKey));
  if (!stored || stored->GetValue().GetSize() < kStateSize) return;
  const unsigned char* bytes = stored->GetValue().GetData();
  // Put together byte by byte, so the result does not depend on the machine's byte order: 2, 0, 0,
  // 0, 1 reads as page 2 with tracking on. The casts keep a high top byte from being shifted into
  // a sign bit.
  page = static_cast<unsigned int>(bytes[0]) | static_cast<unsigned int>(bytes[1]) << 8 |
         static_cast<unsigned int>(bytes[2]) << 16 | static_cast<unsigned int>(bytes[3]) << 24;
  track = (bytes[4] & 1) != 0;
}

void WriteState(Data::Dynamic& settings, unsigned int page, bool track) {
  const unsigned char bytes[kStateSize] = {
      static_cast<unsigned char>(page), static_cast<unsigned char>(page >> 8), static_cast<unsigned char>(page >> 16),
      static_cast<unsigned char>(page >> 24), static_cast<unsigned char>(track ? 1 : 0)};
  BytesSetter::Set(settings, UI::kStateKey,
                   Array<unsigned char>(ArrayViewOfType<const unsigned char>(bytes, kStateSize)));
}

unsigned int DesktopChanges() noexcept {
  return GLX::Core::Desktop::Exists() ? GLX::Core::desktop->GetChangeCount() : 0u;
}

// Constructing this static object registers the panel with the console. No other code names it,
// which is why the unit also exports a symbol at its end.
const Detail::ConsolePanelCtr gUIPanel(WStringView(L"UI"), &UI::Create, -2);

}  // namespace

// The compiled style.

UI::CStyle::CStyle(GLX::Style& style)
    : menu(ChildOf(style, "Menu")),
      menuSection(ChildOf(*menu, "section")),
      bar(ChildOf(style, "Bar")),
      subGroup(ChildOf(*bar, "SubGroup")),
      button(ChildOf(style, "Button")),
      popup(ChildOf(style, "Popup")),
      list(ChildOf(style, "List")),
      infoItem(ChildOf(style, "InfoItem")),
      textEditor(ChildOf(style, "TextEditor")),
      rectangle(ChildOf(style, "Rectangle")),
      parentRectangle(ChildOf(style, "ParentRectangle")) {}

const UI::CStyle& UI::CStyle::Of(const GLX::Style& style) {
  return GLX::Detail::StyleRecordOf<CStyle>(const_cast<GLX::Style&>(style));
}

// The panel.

Reference<GLX::Object> UI::Create(Data::Dynamic& settings, const GLX::StyleSheet& sheet) {
  return Reference<GLX::Object>(*new (Vantor::Heap{}) UI(settings, sheet));
}

// mIdle is declared before mFocusListener and so exists when the listener joins it. The monitor
// starts one below the present count, so the first clock tick sees a change; from 0 it wraps to
// the largest unsigned value, which differs just as well.
UI::UI(Data::Dynamic& settings, const GLX::StyleSheet& sheet)
    : mSettings(settings),
      mFocusListener(mIdle, [this](GLX::Core::Object& object) { OnFocusChange(object); }),
      mDesktopMonitor(DesktopChanges() - 1u) {
  GLX::StyleSheet& styles = const_cast<GLX::StyleSheet&>(sheet);
  Data::Detail::Setter<GLX::Style>::Set(*this, Key32(), styles.QueryChildByID(kUIStyle, NullStyle()));

  // The order of these three calls gives the pages their indices and must match UI::Page.
  mSelector.AddItem(*new (Vantor::Heap{}) Objects(*this));
  mSelector.AddItem(*new (Vantor::Heap{}) Performance(*this));
  mSelector.AddItem(*new (Vantor::Heap{}) Layers(*this));

  SetAxis(true, false, false, false);
  mHeader.SetAxis(true, false, false, false);
  mHeader.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mSelector.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mBottom.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mHeader.SetParent(*this);
  mSelector.SetParent(*this);
  mBottom.SetParent(*this);
  mTabRow.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mTabRow.SetParent(mHeader);
  for (unsigned int page = 0; page < 3; ++page) {
    GLX::SetText(mTabs[page], WString(kTabNames[page]), Key32());
    // OnMessage reads this index back from the clicked tab.
    Data::Detail::Setter<unsigned int>::Set(mTabs[page], kUserData, page);
    mTabs[page].SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    mTabs[page].SetParent(mTabRow);
  }
  // Takes the row's spare length, which puts the Track button at the far end.
  mSpacer.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mSpacer.SetParent(mBottom);
  GLX::SetText(mTrackButton, WString(L"Track"), Key32());
  mTrackButton.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mTrackButton.SetParent(mBottom);
  // The overlays lie over the inspected object in its own window and would otherwise catch the
  // mouse input meant for it.
  mObjectOverlay.EnableMouse(false, false);
  mParentOverlay.EnableMouse(false, false);

  unsigned int page;
  ReadState(mSettings, page, mTrack);
  // A page past the three shows Objects.
  TakePage(mSelector.SetIndex(page < 3 ? page : kObjects));

  // Comes after the pages are added, because OnSetStyle passes the style to the items the selector
  // holds at that moment.
  SetStyle(sheet);
  EnableOnClock(true);
  EnableOnAttachDetachWindow(true);
}

UI::~UI() {
  // Must come before the selector is cleared, while it still knows the shown page.
  WriteState(mSettings, mSelector.GetIndex(), mTrack);
  // The overlays are members of the panel but hang in another window's tree, so they have to leave
  // it before they are destroyed.
  mObjectOverlay.Detach();
  mParentOverlay.Detach();
  mToolbar.Clear();
  mPage = nullptr;
  mSelector.Clear();
}

void UI::TakePage(GLX::Object& shown) {
  if (shown.IsA<Panel>()) mPage = &static_cast<Panel&>(shown);
}

void UI::OnSetProperty2(Address address, const void* value) {
  if (address != Address::Of<std::uint64_t>(kAddRoot)) return GLX::Object::OnSetProperty2(address, value);
  if (!value) return;
  std::uint64_t root;
  // The value is a pointer carried as an integer. It must be the address of a living GLX::Object,
  // because it is cast back to that type before it becomes a weak reference to the base.
  std::memcpy(&root, value, sizeof root);
  mRoots.Append(Vantor::Detail::WeakReference<GLX::Core::Object>(reinterpret_cast<GLX::Object*>(root)));
}

bool UI::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  // The toolbar holds the shown page's controls, so the page alone answers for them; their clicks
  // never reach the tests below.
  if (IsWithin(source, mToolbar)) return mPage ? mPage->OnMessage(source, msg) : false;
  if (const unsigned char click = GLX::IsClick(msg)) {
    if (click & 2) return false;
    if (&source.GetParent() == &mTabRow) {
      // Emptied before the switch: the controls belong to the old page, and clearing later could
      // remove what the new page puts in.
      mToolbar.Clear();
      const unsigned int page = Data::Detail::Setter<unsigned int>::Get(source, kUserData, 0u);
      TakePage(mSelector.SetIndex(page));
      return true;
    }
    if (&source == &mTrackButton) {
      mTrack = !mTrack;
      Update();
    }
    return false;
  }
  // IsKey gives 0 for anything but a key press, so other messages pass on to the selection test.
  if (const System::KeyCode key = GLX::IsKey(msg, GLX::MsgID::kKeyDown)) {
    if (key != kRestartKey) return false;
    GLX::Restart(FnOfType<void()>());
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kSelect) {
    Update();
    return true;
  }
  return false;
}

void UI::OnUpdate() {
  if (!mToolbar.IsEmpty()) {
    // After the tab row, the header's only other child.
    if (&mToolbar.GetParent() != &mHeader) {
      mToolbar.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
      mToolbar.SetParent(mHeader);
    }
  } else {
    mToolbar.Detach();
  }
  for (GLX::Button& tab : mTabs) tab.Select(false);
  if (mSelector.GetIndex() < 3) mTabs[mSelector.GetIndex()].Select(true);
  // The listener always sits in one of two lists, and IsListening only has to ask which. Moving it
  // to mIdle is what turns tracking off.
  if (mTrack && GLX::Core::Desktop::Exists())
    GLX::Core::desktop->ConnectOnFocus(mFocusListener);
  else
    mIdle.Add(mFocusListener);
  mTrackButton.Select(mTrack);
}

void UI::OnAttachWindow() {
  GLX::Object::OnAttachWindow();
  // Roots added through kAddRoot before this point keep the windows from being collected.
  // Otherwise the content of every other window becomes a root; the panel's own is left out so
  // that it does not inspect itself.
  if (mRoots.Empty()) {
    const GLX::Core::Window& own = GetWindow();
    for (unsigned int i = 0; i < GLX::Core::Desktop::GetNumWindow(); ++i) {
      GLX::Core::Window& window = GLX::Core::Desktop::GetWindow(i);
      if (&window != &own) mRoots.Append(Vantor::Detail::WeakReference<GLX::Core::Object>(window.GetContent()));
    }
  }
  Update();
}

void UI::OnDetachWindow() {
  // The overlays are in the inspected window and would stay there when the panel leaves its own.
  // The listener is parked too; the update asked for at the next attach reconnects it if mTrack is
  // still set.
  mObjectOverlay.Detach();
  mParentOverlay.Detach();
  mIdle.Add(mFocusListener);
  GLX::Object::OnDetachWindow();
}

void UI::OnFocusChange(GLX::Core::Object& object) {
  if (object.IsA<GLX::Object>()) OnFocus(static_cast<GLX::Object&>(object));
}

void UI::OnFocus(GLX::Object& object) {
  GLX::Core::Object* root = nullptr;
  // A root that has been destroyed reads as the null object and is skipped. When roots are nested,
  // the one added first wins.
  for (const auto& candidate : mRoots)
    if (&*candidate != &NullObject() && IsWithin(object, *candidate)) {
      root = &*candidate;
      break;
    }
  if (!root) return;
  mTrackedRoot = root;
  if (&*mInspected == &object) return;
  // Set before the page is told, so GetInspected already gives the new object during that call.
  mInspected = &object;
  if (mPage && root->IsA<GLX::Object>()) mPage->OnFocus(static_cast<GLX::Object&>(*root), object);

  GLX::Core::Window& window = root->GetWindow();
  if (window.IsA<GLX::Window>()) {
    GLX::Object& foreground = static_cast<GLX::Window&>(window).GetForeground();
    // Testing one overlay is enough, since both are attached and detached together.
    if (&mObjectOverlay.GetParent() != &foreground) {
      for (GLX::Object* overlay : {&mParentOverlay, &mObjectOverlay}) {
        overlay->SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationFit, GLX::kOrientationFit);
        overlay->SetParent(foreground);
      }
    }
  }
  // A stand-by rectangle that makes FollowInspected see a difference at the next tick, even when
  // the new object has the same bounds as the last one.
  mCached = GLX::Rect{0, 0, GLX::kSmall.width, GLX::kSmall.height};
}

// The addresses are only combined, never followed: nodes at 0x10 and 0x24 give 0x34, and one more
// at 0x40 gives 0x74. The value depends on which nodes exist, not on their order.
std::uint64_t UI::Fingerprint() const {
  std::uint64_t fingerprint = 0;
  NodeBranchIterator<GLX::Core::Object> walk(*mTrackedRoot);
  while (const GLX::Core::Object* node = walk.Next()) fingerprint ^= reinterpret_cast<std::uintptr_t>(node);
  return fingerprint;
}

void UI::OnClock(float seconds) {
  GLX::Object::OnClock(seconds);
  // FollowInspected uses the desktop without a test of its own, so this return has to come before
  // it.
  if (!GLX::Core::Desktop::Exists()) return;
  // The change count is the cheap test; the walk over the whole tree is made only when it has
  // moved. The page hears of it only if the set of nodes differs as well.
  if (const unsigned int changes = GLX::Core::desktop->GetChangeCount(); changes != mDesktopMonitor) {
    mDesktopMonitor = changes;
    if (const std::uint64_t fingerprint = Fingerprint(); fingerprint != mFingerprint) {
      mFingerprint = fingerprint;
      if (IsListening()) OnFocusChange(GLX::Core::desktop->GetFocus());
      if (mPage) mPage->OnDesktopChange();
    }
  }
  FollowInspected();
}

void UI::FollowInspected() {
  if (&*mInspected == &NullObject() || !mInspected->IsA<GLX::Object>()) return;
  const GLX::Object& object = static_cast<const GLX::Object&>(*mInspected);
  const GLX::Rect rect = GLX::GetAbsRect(object);
  if (rect.x == mCached.x && rect.y == mCached.y && rect.width == mCached.width && rect.height == mCached.height)
    return;
  mCached = rect;
  mObjectOverlay.SetPosition(GLX::Point{rect.x, rect.y});
  GLX::SetBounds(mObjectOverlay, Key32(), GLX::Size{rect.width, rect.height}, GLX::kLarge);
  if (object.GetParent().IsA<GLX::Object>()) {
    const GLX::Rect outer = GLX::GetAbsRect(static_cast<const GLX::Object&>(object.GetParent()));
    mParentOverlay.SetPosition(GLX::Point{outer.x, outer.y});
    GLX::SetBounds(mParentOverlay, Key32(), GLX::Size{outer.width, outer.height}, GLX::kLarge);
  }
  // The overlays' own move is no change of the inspected tree.
  mDesktopMonitor = GLX::Core::desktop->GetChangeCount();
}

void UI::OnSetStyle(const GLX::Style& style) {
  GLX::Object::OnSetStyle(style);
  const CStyle& compiled = CStyle::Of(style);
  mHeader.SetStyle(*compiled.bar);
  mBottom.SetStyle(*compiled.bar);
  mToolbar.SetStyle(*compiled.subGroup);
  for (GLX::Button& tab : mTabs) tab.SetStyle(*compiled.button);
  mTrackButton.SetStyle(*compiled.button);
  mObjectOverlay.SetStyle(*compiled.rectangle);
  mParentOverlay.SetStyle(*compiled.parentRectangle);
  // The argument's type selects the pages' own OnSetStyle overload, which takes the compiled
  // record. Items that are no Panel are passed over.
  for (unsigned int page = 0; page < mSelector.GetItemCount(); ++page)
    if (GLX::Object& item = mSelector.GetItem(page); item.IsA<Panel>()) static_cast<Panel&>(item).OnSetStyle(compiled);
}

// The pages' base.

UI::Panel::Panel(UI& ui) : mUI(ui) {
  SetAxis(true, false, false, false);
  EnableOnAttachDetachWindow(true);
}

void UI::Panel::OnAttachWindow() {
  GLX::Object::OnAttachWindow();
  Update();
}

// Toolbar messages forwarded by UI::OnMessage end here unless the page overrides this.
bool UI::Panel::OnMessage(GLX::Object&, GLX::Msg&) { return false; }

}  // namespace Vantor::IDE

/// Asked for by every program that links the unit, so the panel's registration comes along.
extern "C" {
// A const at namespace scope has internal linkage in C++, even inside a braced extern "C" block;
// this declaration makes the symbol visible to other units.
extern const unsigned char kerf_ide_ui_panel;
const unsigned char kerf_ide_ui_panel = 1;
}

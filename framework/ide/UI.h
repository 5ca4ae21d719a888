#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/Selector.h"
#include "framework/gui/widgets/Window.h"
#include "framework/ide/InfoItem.h"
#include "framework/ide/ObjectsInterface.h"
#include "framework/ide/PropertyEditor.h"

#include <cstdint>

// The inspector's state in the shell's settings, a byte array under the key
// of "IDE/UI/State"; an entry shorter than 5 bytes is not used:
//
//   offset  size  field
//   ------  ----  ---------------------------------------------
//   0       4     the shown page: 0 Objects, 1 Performance, 2 Layers
//                 (unsigned, little-endian; above 2 opens Objects)
//   4       1     tracking the keyboard focus (bit 0)
//
// The Objects page keeps its editor's layout under "IDE/UI/Objects": the
// bytes PropertyEditor::Encode writes.

namespace Vantor::IDE {

/// The console's GUI inspector ("UI"): it follows the object that has the
/// keyboard focus in the other windows (with "Track" on) or the one picked
/// in its object tree, frames it and its parent with two overlays drawn in
/// that object's window, and shows three pages: the object tree in the
/// property editor, the inspected window's frame counters and a switch per
/// style-layer kind. The console makes it with Create. Main thread only.
class UI : public GLX::Object {
  VANTOR_OBJECT_CLASS(UI, GLX::Object, "IDE::UI")
 public:
  class CStyle;
  class Panel;
  class Objects;
  class Performance;
  class Layers;

  enum Page : unsigned int { kObjects = 0, kPerformance = 1, kLayers = 2 };

  /// The property (std::uint64_t: a GLX::Object's address) that appends a root.
  static constexpr Key32 kAddRoot{"AddRoot"};
  static constexpr Key32 kStateKey{"IDE/UI/State"};
  static constexpr Key32 kObjectsKey{"IDE/UI/Objects"};

  /// The panel over the console's settings store, styled by the IDE sheet.
  static Reference<GLX::Object> Create(Data::Dynamic& settings, const GLX::StyleSheet& sheet);

  /// Stores the state.
  ~UI() override;

  /// Inspects object when it lies under a root: the first root holding it
  /// becomes the tracked root (also when object is inspected already); a
  /// new object is shown by the page and framed, with its parent, by the
  /// overlays in the root window's foreground at the next frame. An object
  /// under no root changes nothing.
  void OnFocus(GLX::Object& object);
  using GLX::Object::OnFocus;

  /// AddRoot.
  void OnSetProperty2(Address address, const void* value) override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  void OnUpdate() override;
  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnClock(float seconds) override;
  void OnSetStyle(const GLX::Style& style) override;

  Data::Dynamic& GetSettings() const noexcept { return mSettings; }
  const Array<Vantor::Detail::WeakReference<GLX::Core::Object>>& GetRoots() const noexcept { return mRoots; }
  GLX::Core::Object& GetTrackedRoot() const noexcept { return *mTrackedRoot; }
  GLX::Core::Object& GetInspected() const noexcept { return *mInspected; }
  bool IsTracking() const noexcept { return mTrack; }
  /// Whether the focus listener is on the desktop's focus signal.
  bool IsListening() const noexcept { return mFocusListener.GetList() != &mIdle; }
  GLX::Selector& GetSelector() noexcept { return mSelector; }
  GLX::Object& GetHeader() noexcept { return mHeader; }
  GLX::Button& GetTab(unsigned int page) noexcept { return mTabs[page]; }
  GLX::Object& GetToolbar() noexcept { return mToolbar; }
  GLX::Button& GetTrackButton() noexcept { return mTrackButton; }
  GLX::Object& GetObjectOverlay() noexcept { return mObjectOverlay; }
  GLX::Object& GetParentOverlay() noexcept { return mParentOverlay; }
  /// The shown page; null when the selector shows none.
  Panel* GetPage() const noexcept { return mPage; }

 private:
  UI(Data::Dynamic& settings, const GLX::StyleSheet& sheet);

  /// The page the selector shows after SetIndex, or null.
  void TakePage(GLX::Object& shown);
  /// The desktop's focus moved.
  void OnFocusChange(GLX::Core::Object& object);
  /// The XOR of the addresses below the tracked root.
  std::uint64_t Fingerprint() const;
  void FollowInspected();

  Data::Dynamic& mSettings;
  /// Where the focus listener waits while tracking is off.
  Signal<GLX::Core::Object&> mIdle;
  SignalListener<GLX::Core::Object&> mFocusListener;
  unsigned int mDesktopMonitor;
  std::uint64_t mFingerprint = 0;
  Vantor::Detail::WeakReference<GLX::Core::Object> mTrackedRoot;
  Vantor::Detail::WeakReference<GLX::Core::Object> mInspected;
  Array<Vantor::Detail::WeakReference<GLX::Core::Object>> mRoots;
  bool mTrack = false;
  GLX::Selector mSelector;
  GLX::Object mHeader;
  GLX::Object mTabRow;
  GLX::Button mTabs[3];
  GLX::Object mToolbar;
  GLX::Object mBottom;
  GLX::Object mSpacer;
  GLX::Button mTrackButton;
  Panel* mPage = nullptr;
  GLX::Rect mCached{0, 0, 0, 0};
  GLX::Object mObjectOverlay;
  GLX::Object mParentOverlay;
};

/// The panel's reading of a style: the styles it and its pages take, by
/// id, the null style for an id the style lacks. Made once per style and
/// kept in it under (this type, "CStyle").
class UI::CStyle final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "IDE::UI::CStyle")
 public:
  explicit CStyle(GLX::Style& style);

  /// The record of style, made and kept there on first use.
  static const CStyle& Of(const GLX::Style& style);

  Reference<GLX::Style> menu;
  Reference<GLX::Style> menuSection;
  Reference<GLX::Style> bar;
  Reference<GLX::Style> subGroup;
  Reference<GLX::Style> button;
  Reference<GLX::Style> popup;
  Reference<GLX::Style> list;
  Reference<GLX::Style> infoItem;
  Reference<GLX::Style> textEditor;
  Reference<GLX::Style> rectangle;
  Reference<GLX::Style> parentRectangle;
};

/// A page of the panel: a vertical flow that hears the panel's style, its
/// structure changes and the newly inspected object.
class UI::Panel : public GLX::Object {
  VANTOR_OBJECT_CLASS(Panel, GLX::Object, "IDE::UI::Panel")
 public:
  using GLX::Object::OnFocus;
  using GLX::Object::OnSetStyle;

  explicit Panel(UI& ui);

  /// Marks the page for update.
  void OnAttachWindow() override;
  /// Takes nothing.
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;

  virtual void OnSetStyle(const CStyle& style) = 0;
  /// The objects under the tracked root changed.
  virtual void OnDesktopChange() = 0;
  /// object is inspected now; root is the tracked root holding it.
  virtual void OnFocus(GLX::Object& root, GLX::Object& object) = 0;

 protected:
  /// The panel owns its pages.
  UI& mUI;
};

/// The object tree of a root in the property editor; the root chooser in
/// the toolbar picks the root when there are two or more.
class UI::Objects final : public UI::Panel {
  VANTOR_OBJECT_CLASS(Objects, UI::Panel, "IDE::UI::Objects")
 public:
  using Interface = IDE::ObjectsInterface;

  explicit Objects(UI& ui);
  ~Objects() override;

  /// The editor shows object in the tree of root, without feeding back.
  void ShowObject(GLX::Object& root, GLX::Object& object);

  void OnAttachWindow() override;
  void OnDetachWindow() override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  void OnSetStyle(const CStyle& style) override;
  void OnDesktopChange() override {}
  void OnFocus(GLX::Object& root, GLX::Object& object) override { ShowObject(root, object); }

  Detail::PropertyEditor& GetEditor() const noexcept { return *mEditor; }
  GLX::Object& GetChooser() noexcept { return mChooser; }
  unsigned int GetBusy() const noexcept { return mBusy; }

 private:
  Reference<Detail::PropertyEditor, false> mEditor;
  Interface mInterface;
  GLX::Object mChooser;
  unsigned int mBusy = 0;
};

/// The inspected window's counters, one row each, beside three of the
/// program's: the fonts the GUI library made, the animations playing and
/// the caches objects are drawn through ("Cached Paints").
class UI::Performance final : public UI::Panel {
  VANTOR_OBJECT_CLASS(Performance, UI::Panel, "IDE::UI::Performance")
 public:
  enum Row : unsigned int {
    kObjectCount = 0,
    kUpdateCount,
    kAccommodateCount,
    kAlignCount,
    kFonts,
    kAnimations,
    kCachedPaints,
  };
  static constexpr unsigned int kRows = 7;

  explicit Performance(UI& ui);

  void OnUpdate() override;
  void OnClock(float seconds) override;
  /// A press resets the peaks; every message stops here.
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  void OnSetStyle(const CStyle& style) override;
  void OnDesktopChange() override;
  void OnFocus(GLX::Object& root, GLX::Object& object) override;

  Detail::InfoItem& GetRow(Row row) const noexcept { return *mRows[row]; }
  GLX::Core::Window& GetWatched() const noexcept { return *mWatched; }

 private:
  /// A window counter with the highest value it showed since the last reset.
  struct Peak {
    Row row;
    unsigned int (GLX::Core::Window::*read)() const noexcept;
    unsigned int peak;
  };

  void Show(Row row, const WString& text);

  Vantor::Detail::WeakReference<GLX::Core::Window> mWatched;
  Reference<Detail::InfoItem, false> mRows[kRows];
  Peak mPeaks[3];
};

/// A switch per style-layer kind: a kind switched off leaves the layer
/// factory when the editors are rebuilt.
class UI::Layers final : public UI::Panel {
  VANTOR_OBJECT_CLASS(Layers, UI::Panel, "IDE::UI::Layers")
 public:
  explicit Layers(UI& ui);

  void OnUpdate() override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  void OnSetStyle(const CStyle& style) override;
  void OnDesktopChange() override {}
  void OnFocus(GLX::Object&, GLX::Object&) override {}

  GLX::List& GetList() const noexcept { return mScroller->GetScrolled(); }
  /// The kind of each row, by index.
  const Array<GLX::Detail::Layer::Class*>& GetClasses() const noexcept { return mClasses; }

 private:
  Reference<GLX::ScrollerType<GLX::List>, false> mScroller;
  Array<GLX::Detail::Layer::Class*> mClasses;
};

}  // namespace Vantor::IDE

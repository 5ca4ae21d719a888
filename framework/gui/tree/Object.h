#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Node.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/gui/tree/MouseOver.h"
#include "framework/system/Area.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Window.h"

#include <utility>

namespace Vantor::GLX::Core {

class Renderer;
class Window;
struct Matrix;

/// The node of the GUI toolkit's retained tree. A node owns its children
/// (its list retains each), knows its parent and the window it is shown in,
/// carries its geometry, z-index, cursor and renderer, and keeps a byte of
/// dirty bits that tells the once-per-frame passes what to do with it. Every
/// change marks the node and passes a summary bit up the parent chain, so a
/// frame visits only branches that changed. Moves run the attach or detach
/// pass over the moved branch.
///
/// Children run from the newest (the first item, drawn last, on top,
/// hit-tested first) to the oldest (the last item). Layout, update, drawing
/// and attaching go oldest first; hit testing and detaching newest first.
///
/// A node is never empty-handed: a detached node has the null window, a
/// root the null object (its own parent, where marking stops) and every
/// node a renderer (the null renderer until one is set). The concrete node
/// type derives from this one and implements OnSetLayout. Main thread only.
class Object : public Data::Dynamic, public Node<Object, false>, public Vantor::Detail::WeakReferenceTarget<Object> {
  VANTOR_OBJECT_CLASS(Object, Data::Dynamic, "GLX::Core::Object")
 public:
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;

  /// Measures a node or places its children in the refresh pass.
  using LayoutFn = void (*)(Object& node, Vantor::Object& layoutData);
  /// A member of the update or refresh family.
  using PassFn = void (*)(Object& node);
  /// The passes, hit testing and their tables (ObjectInternal.h).
  struct Internal;

  /// Enable bits: memberships and reported states. Bits 0-3 are also the low
  /// bits of the attach-pass index, bits 0-5 those of the detach-pass index.
  enum EnableBit : unsigned char {
    kEnableAttachDetach = 0x01,  ///< deliver OnAttachWindow and OnDetachWindow
    kEnableClock = 0x02,         ///< in the desktop's clock list while attached
    kEnableZIndex = 0x04,        ///< a non-zero z-index, in the parent's z-registry
    kEnableAttached = 0x08,      ///< attached to a real window
    kEnableMouseOver = 0x10,     ///< the desktop's mouse-over object
    kEnableFocus = 0x20,         ///< holds the keyboard focus
  };
  /// Dirty bits, also the bits of the propagation mask and the busy bits.
  enum DirtyBit : unsigned char {
    kDirtyDescendant = 0x01,     ///< a descendant has dirty bits: the passes visit the children
    kDirtyUpdate = 0x02,         ///< the update pass calls OnUpdate
    kDirtyRebuildLayout = 0x04,  ///< OnSetLayout chooses the layout functions, then measure and align
    kDirtyAccommodate = 0x08,    ///< measure (renderer, then accommodate function), then align
    kDirtyRealign = 0x10,        ///< align (renderer, then align function)
    kDirtyRedraw = 0x20,         ///< only the changed display flag
  };
  enum DisplayFlag : unsigned char {
    kDisplayConstructed = 0x01,  ///< set at construction, never changed by the node
    kDisplayClipX = 0x02,        ///< clip the children's drawing horizontally
    kDisplayClipY = 0x04,        ///< and vertically
    kDisplayMeasure = 0x10,      ///< its next drawn area is damage: set by a change, cleared by drawing
    kDisplayOffWindow = 0x20,    ///< last drawn only into another canvas than its window's (a cache's bitmap)
    kDisplayChanged = 0x40,      ///< changed since last drawn: set by the refresh pass, cleared by drawing
    kDisplayZOrdered = 0x80,     ///< some child has a z-index: draw the children in z-index order
  };

  ~Object() override;

  /// Breaks reference cycles before release: detaches every child (each
  /// asked to release its own data once), then empties the property bag,
  /// which drops the renderer and any z-registry. True when context is set.
  bool OnReleaseData(void* context) override;

  // The tree. Each moves or removes the node and runs the attach or detach pass.

  /// Makes the node the newest (top) child of parent.
  void SetParent(Object& parent);
  /// Makes the node a child of sibling's parent directly before sibling in
  /// drawing order (between sibling and the next older child). The sibling
  /// is a child of some node and is not this node.
  void InsertBefore(Object& sibling);
  /// The same, directly after sibling in drawing order.
  void InsertAfter(Object& sibling);
  /// Removes the node from its parent and its window.
  void Detach();
  /// Detaches every child, newest first.
  void Clear();
  /// Moves the node to the top of its siblings; no pass runs.
  void SendTop();
  /// Moves the node to the bottom of its siblings; no pass runs.
  void SendBottom();

  // Geometry: each stores only a value whose bits differ (so +0 and -0 differ
  // and one NaN equals itself).

  void SetRect(const Rect& rect);
  /// Marks the parent for redraw: a move needs no layout.
  void SetPosition(const Point& position);
  void SetSize(const Size& size);
  void SetScale(const Scale& scale);

  // Dirty marking.

  void Update();
  void Accommodate();
  void Realign();
  void Redraw();
  /// Asks for new layout functions; propagate decides whether this node's
  /// layout changes (rebuild, accommodate, realign) reach the parent's
  /// layout from now on.
  void RebuildLayout(bool propagate);

  // Enable bits and display state.

  void EnableOnClock(bool enable);
  void EnableOnAttachDetachWindow(bool enable);
  void EnableClip(bool x, bool y);
  void EnableClip(bool both) { EnableClip(both, both); }
  /// (clip X, clip Y).
  std::pair<bool, bool> ClipEnabled() const noexcept {
    return {(mDisplay & kDisplayClipX) != 0, (mDisplay & kDisplayClipY) != 0};
  }
  /// Keeps renderer (retained in the property bag) and files the node in its
  /// parent's z-registry while zIndex is not 0.
  void SetRenderer(Renderer& renderer, signed char zIndex);
  signed char GetZIndex() const noexcept { return mZIndex; }
  /// Also asks the next frame for a mouse update.
  void SetMouseCursor(System::MouseCursor cursor);
  System::MouseCursor GetMouseCursor() const noexcept { return mCursor; }

  // Queries.

  bool HasWindow() const noexcept;
  Window& GetWindow() noexcept { return *mWindow; }
  const Window& GetWindow() const noexcept { return *mWindow; }
  Object& GetParent() const noexcept { return *mParent; }
  const Point& GetPosition() const noexcept { return mPosition; }
  const Size& GetSize() const noexcept { return mSize; }
  const Scale& GetScale() const noexcept { return mScale; }
  Renderer& GetRenderer() const noexcept { return *mRenderer; }
  Vantor::Object& GetLayoutData() const noexcept { return *mLayoutData; }
  LayoutFn GetAccommodateFunction() const noexcept { return mAccommodate; }
  LayoutFn GetAlignFunction() const noexcept { return mAlign; }
  unsigned char GetEnableBits() const noexcept { return mEnable; }
  unsigned char GetPropagationMask() const noexcept { return mMask; }
  unsigned char GetDirtyBits() const noexcept { return mDirty; }
  unsigned char GetBusyBits() const noexcept { return mBusy; }
  unsigned char GetDisplayFlags() const noexcept { return mDisplay; }
  /// Clears the changed display flag; drawing does it after OnDraw.
  void ClearChanged() noexcept { mDisplay &= static_cast<unsigned char>(~kDisplayChanged); }
  /// Draws the node through its renderer with its changed flag, which is
  /// cleared once it is drawn (it stays set when the drawing throws): how a
  /// renderer draws each child. During a frame of its window the node keeps
  /// where its branch drew on the window's canvas, which its next change
  /// gives the window to draw again (Core::Damage).
  void Draw(Matrix& matrix);

  /// Gives this node the keyboard focus (Desktop::SetFocus).
  void Focus();

  // In-window drag and drop (Window::Processor).

  /// Starts dragging this node: drag is the cursor while a target accepts
  /// it, noDrop while none does. A running capture ends first.
  void StartDrag(System::MouseCursor drag, System::MouseCursor noDrop);
  /// Drops the drag now when this node is its source; nothing otherwise.
  void DropDrag();
  /// Cancels whatever drag runs, whichever node asks.
  void CancelDrag();

  /// The node under point (window coordinates) below this one, which is
  /// searched but never the result itself: the null object when nothing is
  /// hit. matrix is changed on the way and restored.
  Object& FindMouseOver(Matrix& matrix, MouseOver reason, unsigned char extra, const Point& point);

  /// The update and refresh families, indexed by dirty bits without busy bits
  /// (the update table by their two lowest bits).
  static const PassFn* const st_updatefns;
  static const PassFn* const st_refreshfns;

  // Hooks.

  /// Chooses the layout functions for layoutData: the refresh pass resets
  /// both to the do-nothing function before the call.
  virtual void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) = 0;
  /// Every frame while the clock is enabled and the node attached.
  virtual void OnClock(float seconds);
  virtual void OnAttachWindow();
  virtual void OnDetachWindow();
  virtual void OnUpdate();
  virtual void OnFocus();
  virtual void OnLoseFocus();
  /// How the hit test treats this node; kReturnTake by default.
  virtual Return OnMouseOver(MouseOver reason, unsigned char buttons);
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  /// buttons: bit 0 secondary button, bit 1 repeated click. The answer is the
  /// capture request; kMouseCaptureNone by default.
  virtual Return OnMouseClick(unsigned char buttons);
  /// offset: from the press position.
  virtual void OnMouseDrag(const Point& offset);
  virtual void OnMouseRelease();
  virtual void OnMouseWheel(const Point& delta);
  /// True when the key was handled.
  virtual bool OnKeyPress(System::KeyCode key, bool repeat);
  virtual void OnKeyRelease(System::KeyCode key);
  virtual bool OnCharacter(wchar_t character);
  /// True when the node accepts a drop of source.
  virtual bool OnDragOver(Object& source);
  virtual void OnDragEnter(Object& source);
  virtual void OnDragLeave(Object& source);
  virtual void OnDragDrop(Object& source);
  /// data came from outside the application; true when taken.
  virtual bool OnDropExternal(const Vantor::Object& data);

 protected:
  /// A detached, parentless node marked for accommodation; layoutData is
  /// the derived node's (it may still be unbuilt) and is handed to the
  /// layout functions and the renderer.
  explicit Object(Vantor::Object& layoutData);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Window* mWindow;
  Object* mParent;
  unsigned char mEnable = 0;
  unsigned char mMask = 0xFF;
  unsigned char mDirty = kDirtyAccommodate;
  unsigned char mBusy = 0;
  unsigned char mDisplay = kDisplayConstructed;
  System::MouseCursor mCursor = System::kMouseCursorArrow;
  signed char mZIndex = 0;
  Point mPosition{};
  Size mSize{};
  Scale mScale{};
  LayoutFn mAccommodate;
  LayoutFn mAlign;
  Renderer* mRenderer;
  Vantor::Object* mLayoutData;
  /// Where the node's branch drew on its window's canvas in the last frame
  /// that drew it, in window units; empty before the first.
  System::Area mDrawn;
  /// The window frame that drew mDrawn: a node drawn twice in one frame
  /// (a clone of it shown elsewhere) keeps both places.
  unsigned int mDrawnFrame = 0;

 private:
  enum class Link { kTop, kBefore, kAfter };

  /// SetParent, InsertBefore and InsertAfter: the move under parent, beside
  /// sibling (not used for kTop).
  void Move(Object& parent, Object& sibling, Link link);
  /// Draw into a canvas other than the window's, or outside a window's frame.
  void DrawElsewhere(Matrix& matrix, unsigned int frame);
};

/// Marks every leaf of branch for realignment (branch itself when it has no
/// children); the inner nodes get the bit through propagation. Nothing is
/// damaged by that alone: a leaf whose align changes its picture marks its
/// own change.
void RealignBranch(Object& branch);

/// Whether object is the null object.
inline bool IsNull(const Object& object) noexcept { return &object == Vantor::Detail::NullInstance<Object>::instance; }

}  // namespace Vantor::GLX::Core

#pragma once

#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Object.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/Canvas.h"
#include "framework/system/Renderer.h"
#include "framework/system/Window.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Stand-ins for what the groups above the tree provide (the null node and
// the null window), a node and a window that write their hooks down, and
// recording renderers and a recording platform window. The tests and the
// benchmarks of the tree share them.

namespace Vantor::GLX::Core::Testing {

/// What the hooks of test nodes, test windows and the recording renderers
/// called, in order: "N attach real", "renderer clear 0 0 0 1"...
std::vector<std::string>& Log();

/// Stops the log while it lives, so that measured and counted code runs
/// without the log's allocations.
class LogPause {
 public:
  LogPause() noexcept;
  ~LogPause();
  LogPause(const LogPause&) = delete;
  LogPause& operator=(const LogPause&) = delete;
};

/// A node that writes its hooks to the log under its name and lets a test
/// set its fields directly.
class TestNode : public Core::Object {
 public:
  explicit TestNode(std::string name = "?");
  ~TestNode() override;
  /// A heap node nobody holds yet: the first parent's list or Reference takes it.
  static TestNode& Make(std::string name);

  using Core::Object::mAccommodate;
  using Core::Object::mAlign;
  using Core::Object::mBusy;
  using Core::Object::mDirty;
  using Core::Object::mDisplay;
  using Core::Object::mEnable;
  using Core::Object::mMask;
  using Core::Object::mParent;
  using Core::Object::mPosition;
  using Core::Object::mScale;
  using Core::Object::mSize;
  using Core::Object::mWindow;

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnUpdate() override;
  void OnFocus() override;
  void OnLoseFocus() override;
  Return OnMouseOver(MouseOver reason, unsigned char buttons) override;
  void OnClock(float seconds) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  Return OnMouseClick(unsigned char buttons) override;
  void OnMouseDrag(const Point& offset) override;
  void OnMouseRelease() override;
  void OnMouseWheel(const Point& delta) override;
  bool OnKeyPress(System::KeyCode key, bool repeat) override;
  void OnKeyRelease(System::KeyCode key) override;
  bool OnCharacter(wchar_t character) override;
  bool OnDragOver(Core::Object& source) override;
  void OnDragEnter(Core::Object& source) override;
  void OnDragLeave(Core::Object& source) override;
  void OnDragDrop(Core::Object& source) override;
  bool OnDropExternal(const Vantor::Object& data) override;

  /// Writes "name what" (and the window kind for the window hooks).
  void Note(const std::string& what) const;

  std::string name;
  /// The answer of OnMouseOver.
  Return answer = kReturnTake;
  /// How many times OnMouseOver was asked: hit tests that reached the node.
  unsigned int hits = 0;
  /// The answer of OnMouseClick: the capture request.
  Return click = kMouseCaptureNone;
  /// The answers of OnKeyPress and OnCharacter, OnDragOver, OnDropExternal.
  bool takesKeys = false;
  bool acceptsDrag = false;
  bool takesDrop = false;
  /// Whether OnSetLayout installs the logging layout functions.
  bool installsLayout = true;
  /// Called after a hook has written its line, with the hook's name.
  std::function<void(TestNode& node, const std::string& hook)> react;
};

// The fields of any node, the null node included: the members TestNode
// makes public are members of Core::Object, so their pointers reach every node.
inline unsigned char& EnableOf(Core::Object& node) { return node.*(&TestNode::mEnable); }
inline unsigned char& DirtyOf(Core::Object& node) { return node.*(&TestNode::mDirty); }
inline unsigned char& BusyOf(Core::Object& node) { return node.*(&TestNode::mBusy); }
inline unsigned char& DisplayOf(Core::Object& node) { return node.*(&TestNode::mDisplay); }
inline Core::Window*& WindowOf(Core::Object& node) { return node.*(&TestNode::mWindow); }
inline Core::Object*& ParentOf(Core::Object& node) { return node.*(&TestNode::mParent); }
inline Core::Object::LayoutFn& AccommodateOf(Core::Object& node) { return node.*(&TestNode::mAccommodate); }
inline Core::Object::LayoutFn& AlignOf(Core::Object& node) { return node.*(&TestNode::mAlign); }

/// The null node's stand-in.
class NullNode final : public Core::Object {
 public:
  NullNode();
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
};

/// A window that writes OnRefresh, OnClose and its end to the log.
class TestWindow : public Core::Window {
 public:
  TestWindow(System::Window& platform, std::string name);
  ~TestWindow() override;
  void OnRefresh() override;
  void OnClose() override;
  Core::Object& OnGetContent() override;

  std::string name;
  /// What OnGetContent answers; the root when null.
  Core::Object* shown = nullptr;
  /// Called after OnRefresh has written its line.
  std::function<void()> onRefresh;

 protected:
  /// The null window's.
  TestWindow();
};

/// The null window's stand-in.
class NullWindow final : public TestWindow {
 public:
  NullWindow() = default;
};

/// A platform window that writes what it is asked to the log.
class RecordingPlatformWindow final : public System::Window {
 public:
  void SetClient(Client& client) override;
  Client& GetClient() override { return *mClient; }
  void Attach(System::Window&) override {}
  void Detach() override {}
  void SetTitle(WStringView) override {}
  void SetDisplayMode(System::WindowDisplay mode) override;
  void SetRect(int x, int y, int width, int height) override;
  void SendTop() override {}
  void SetInputMode(System::WindowInput) override {}
  void SetMouseCursor(System::MouseCursor cursor) override;
  System::MouseCursor GetMouseCursor() const override { return System::kMouseCursorArrow; }
  void SetMousePosition(const System::Point<int>& position) override;
  void DragFiles(const Array<WString>& paths) override;
  ObjectOf<System::ExportedBitmap>& CreateExportBitmapBuffer(unsigned char) const override;
  void ExportBitmap(ObjectOf<System::ExportedBitmap>&) const override {}
  void* GetSystemWindow() override { return this; }

 private:
  Client* mClient = Vantor::Detail::NullInstance<Client>::instance;
};

/// A canvas that writes SetSize, SetCurrent and Flush to the log and
/// reports the size it was given.
class RecordingCanvas final : public System::Canvas {
 public:
  bool SetSize(const System::Size<int>& size, int density) override;
  const System::Size<int>& GetSize() const override { return mSize; }
  int GetPixelDensity() const override { return mDensity; }
  void Write(const System::BitmapInfo&, const ArrayViewOfType<const unsigned char>&) override {}
  void SetCurrent() override;
  void Flush() override;
  void SetClip(int, int, int, int) override {}
  System::Graphic& CreateTextures(const Rect*, const Rect*, unsigned int) const override;
  System::ExportedBitmap ExportBitmap() const override;
  const System::Size<float>& GetPixelSize() const override { return mPixelSize; }
  bool TakeLostFrame() noexcept override { return std::exchange(lost, false); }
  System::Area* GetDrawnArea() noexcept override { return keeps ? &drawn : nullptr; }
  bool KeepsFrame() const noexcept override { return keeps; }

  /// Set to have the platform report the picture lost once.
  bool lost = false;
  /// Set to keep the frame presented and measure the drawing: a window then draws only what changed.
  bool keeps = false;
  /// What the renderers report drawing while keeps is set.
  System::Area drawn;

 private:
  System::Size<int> mSize{};
  int mDensity = 1;
  System::Size<float> mPixelSize{1, 1};
};

/// A system renderer that writes access, canvases and clears to the log and
/// makes recording canvases.
class RecordingRenderer final : public System::Renderer {
 public:
  Key32 GetType() const override { return Key32("Recording"); }
  Configuration GetConfiguration() const override { return Configuration(); }
  bool Status() const override { return true; }
  void BeginAccess() override;
  void EndAccess() override;
  System::Canvas& CreateCanvas(void* view) override;
  System::Canvas& CreateBitmap(bool, bool) override;
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::Point<float>>&,
                                    unsigned char, float) override;
  System::Graphic& CreatePrimitives(System::Primitive, const ArrayViewOfType<const System::ColouredPoint>&,
                                    unsigned char, float) override;
  void Clear(const System::Colour& colour) override;
  void EnableBlend(bool) override {}
  void SetMask(const System::Graphic&, const System::Transform&, bool) override {}
  void ClearMask() override {}
  System::Canvas* GetCurrent() override { return nullptr; }
  System::Canvas& CreateBitmap(const System::BitmapInfo&, const unsigned char*, unsigned int, bool) override;

  unsigned int begins = 0;
  unsigned int ends = 0;
};

/// A node renderer that writes its calls to the log: "N accommodate",
/// "N align", "N draw changed".
class RecordingNodeRenderer final : public Core::Renderer {
 public:
  BackgroundColour GetBackgroundColour() const override { return {}; }
  void OnAccommodate(Core::Object& node, Vantor::Object& layoutData) override;
  void OnAlign(Core::Object& node, Vantor::Object& layoutData) override;
  void OnDraw(Matrix& matrix, Core::Object& node, bool changed) override;
};

/// The name of a test node, "null" for the null node, "?" for others.
std::string NameOf(const Core::Object& node);

/// A fresh world for a test or a benchmark: the core and file libraries, a
/// desktop over a recording renderer and the null instances, ended in the
/// opposite order; the log starts empty.
class TreeWorld {
 public:
  TreeWorld();
  ~TreeWorld();
  TreeWorld(const TreeWorld&) = delete;
  TreeWorld& operator=(const TreeWorld&) = delete;

  static Core::Object& Null() { return *Vantor::Detail::NullInstance<Core::Object>::instance; }
  static Core::Window& NullWindowOf() { return *Vantor::Detail::NullInstance<Core::Window>::instance; }

  /// A heap node held until the world ends.
  TestNode& Hold(std::string name);
  /// A window over a recording platform window, held until the world ends.
  TestWindow& MakeWindow(std::string name);

  RecordingRenderer& GetRenderer() { return *mRenderer; }

 private:
  Reference<Vantor::Object, false> mCore;
  Reference<Vantor::Object, false> mFiles;
  Reference<File::ResourcePool, false> mPool;
  Reference<RecordingRenderer, false> mRenderer;
  Reference<Desktop, false> mDesktop;
  Reference<Vantor::Object, false> mNulls;
  std::vector<Reference<RecordingPlatformWindow, false>> mPlatforms;
  std::vector<Reference<Vantor::Object>> mHeld;
};

}  // namespace Vantor::GLX::Core::Testing

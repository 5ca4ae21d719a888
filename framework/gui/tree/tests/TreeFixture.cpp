/*
 * Runs a node tree without a screen or graphics device: nodes, windows, canvases and renderers
 * append a line to one shared log for the calls they record, and tests compare that log with the
 * lines they expect. A test node's hook writes its line first and then, where it has one, runs the
 * test's react callback, so consequences follow their cause in the log. TreeWorld sets up the
 * libraries, desktop and null instances and takes them down in a fixed order. The log, the pause
 * flag and the processor state are global, so worlds must not overlap.
 */
#include "framework/gui/tree/tests/TreeFixture.h"

#include "framework/core/AutoNull.h"
#include "framework/core/Library.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/WindowProcessor.h"

#include <sstream>

namespace Vantor::GLX::Core::Testing {

namespace {

// The groups above the tree would register these.
Vantor::Detail::AutoNullInPlace<kLibraryKey, NullNode, Core::Object> gNullNode(kNullRankObject);
Vantor::Detail::AutoNullInPlace<kLibraryKey, NullWindow, Core::Window> gNullWindow(kNullRankWindow);

using NullLibrary = Vantor::Detail::AutoLibrary<kLibraryKey>;

bool gLogPaused = false;

// A pause drops the line here, but the caller has built the string by then. Callers that should
// avoid that cost while paused test gLogPaused before they compose the text.
void LogLine(std::string line) {
  if (!gLogPaused) Log().push_back(std::move(line));
}

/// "x y", each as the shortest text that reads back as the same float.
std::string PointText(const Point& point) {
  std::ostringstream text;
  text << point.x << " " << point.y;
  return text.str();
}

std::string WindowKind(const Core::Object& node) { return node.HasWindow() ? "real" : "null"; }

// The word "function" sets these lines apart from those of RecordingNodeRenderer, so a log shows
// whether the renderer's step or the node's installed function ran, and which came first.
void LogAccommodate(Core::Object& node, Vantor::Object&) { LogLine(NameOf(node) + " accommodate function"); }
void LogAlign(Core::Object& node, Vantor::Object&) { LogLine(NameOf(node) + " align function"); }

/// A graphic that draws nothing.
class Nothing final : public System::Graphic {
 public:
  void Render(const System::Transform&, const System::Colour&) const override {}
};

Nothing gNothing;

}  // namespace

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

LogPause::LogPause() noexcept { gLogPaused = true; }

LogPause::~LogPause() { gLogPaused = false; }

std::string NameOf(const Core::Object& node) {
  // The null node is a NullNode, not a TestNode, so the cast below would give "?"; comparing
  // addresses first gives it a name of its own.
  if (&node == Vantor::Detail::NullInstance<Core::Object>::instance) return "null";
  const auto* test = dynamic_cast<const TestNode*>(&node);
  return test ? test->name : "?";
}

TestNode::TestNode(std::string name) : Core::Object(Vantor::Detail::gNullObject), name(std::move(name)) {}

TestNode::~TestNode() { LogLine(name + " destroyed"); }

TestNode& TestNode::Make(std::string name) { return *new (Heap{}) TestNode(std::move(name)); }

void TestNode::Note(const std::string& what) const {
  if (!gLogPaused) LogLine(name + " " + what);
}

void TestNode::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  // The caller is expected to reset both slots to OnAlignNull first, which is the empty function
  // for accommodate as well as align. If either holds something else, null included, the line
  // reads "set layout over others", so a missing reset shows in the log.
  const bool reset = accommodate == &Internal::OnAlignNull && align == &Internal::OnAlignNull;
  Note(reset ? "set layout" : "set layout over others");
  if (installsLayout) {
    accommodate = &LogAccommodate;
    align = &LogAlign;
  }
  // A pause silences the line but not react, so a test's reactions still run in measured code.
  if (react) react(*this, "set layout");
}

void TestNode::OnAttachWindow() {
  Note("attach " + WindowKind(*this));
  if (react) react(*this, "attach");
}

void TestNode::OnDetachWindow() {
  Note("detach " + WindowKind(*this));
  if (react) react(*this, "detach");
}

void TestNode::OnUpdate() {
  Note("update");
  if (react) react(*this, "update");
}

void TestNode::OnFocus() {
  Note("focus");
  if (react) react(*this, "focus");
}

void TestNode::OnLoseFocus() {
  Note("lose focus");
  if (react) react(*this, "lose focus");
}

Return TestNode::OnMouseOver(MouseOver, unsigned char) {
  // Counted instead of logged: hit tests can be checked by number without filling the log, and a
  // pause does not stop the count.
  ++hits;
  return answer;
}

void TestNode::OnClock(float) {
  Note("clock");
  if (react) react(*this, "clock");
}

void TestNode::OnMouseEnter() {
  Note("enter");
  if (react) react(*this, "enter");
}

void TestNode::OnMouseLeave() {
  Note("leave");
  if (react) react(*this, "leave");
}

Return TestNode::OnMouseClick(unsigned char buttons) {
  Note("click " + std::to_string(buttons));
  // Runs before click is read, so a reaction can still change the capture request that this call
  // returns.
  if (react) react(*this, "click");
  return click;
}

void TestNode::OnMouseDrag(const Point& offset) {
  // Checked here as well as in Note, because PointText would build a stream before Note could
  // decline.
  if (!gLogPaused) Note("drag " + PointText(offset));
  if (react) react(*this, "drag");
}

void TestNode::OnMouseRelease() {
  Note("release");
  if (react) react(*this, "release");
}

void TestNode::OnMouseWheel(const Point& delta) {
  if (!gLogPaused) Note("wheel " + PointText(delta));
}

bool TestNode::OnKeyPress(System::KeyCode key, bool repeat) {
  Note("key " + std::to_string(key) + (repeat ? " repeat" : ""));
  return takesKeys;
}

void TestNode::OnKeyRelease(System::KeyCode key) { Note("key up " + std::to_string(key)); }

bool TestNode::OnCharacter(wchar_t character) {
  Note("character " + std::to_string(static_cast<int>(character)));
  return takesKeys;
}

bool TestNode::OnDragOver(Core::Object& source) {
  Note("asked " + NameOf(source));
  return acceptsDrag;
}

void TestNode::OnDragEnter(Core::Object& source) {
  Note("drag enter " + NameOf(source));
  if (react) react(*this, "drag enter");
}

void TestNode::OnDragLeave(Core::Object& source) { Note("drag leave " + NameOf(source)); }

void TestNode::OnDragDrop(Core::Object& source) {
  Note("dropped " + NameOf(source));
  if (react) react(*this, "dropped");
}

bool TestNode::OnDropExternal(const Vantor::Object& data) {
  // The dynamic type of the data selects the branch. Two paths a and b give "files a b", and an
  // empty list gives just "files". Path characters are narrowed one by one, so paths chosen by
  // tests should be ASCII to read back unchanged.
  if (const auto* files = dynamic_cast<const ObjectOf<Array<WString>>*>(&data)) {
    std::string line = "files";
    for (const WString& path : files->GetValue()) line += " " + std::string(path.begin(), path.end());
    Note(line);
  } else if (const auto* text = dynamic_cast<const ObjectOf<CString>*>(&data)) {
    Note("text " + std::string(text->GetValue().begin(), text->GetValue().end()));
  } else {
    Note("other data");
  }
  return takesDrop;
}

NullNode::NullNode() : Core::Object(Vantor::Detail::gNullObject) {}

TestWindow::TestWindow(System::Window& platform, std::string name)
    : Core::Window(platform, Vantor::Detail::gNullObject), name(std::move(name)) {}

TestWindow::TestWindow() : name("null window") {}

TestWindow::~TestWindow() { LogLine(name + " destroyed"); }

void TestWindow::OnRefresh() {
  if (!gLogPaused) LogLine(name + " refresh");
  if (onRefresh) onRefresh();
}

void TestWindow::OnClose() { LogLine(name + " close"); }

// shown is a plain pointer and not owned: the test must keep that node alive while it is set, or
// put it back to null to get the base window's content.
Core::Object& TestWindow::OnGetContent() { return shown ? *shown : Core::Window::OnGetContent(); }

void RecordingPlatformWindow::SetClient(Client& client) { mClient = &client; }

void RecordingPlatformWindow::SetDisplayMode(System::WindowDisplay mode) {
  LogLine("platform mode " + std::to_string(mode));
}

void RecordingPlatformWindow::SetRect(int x, int y, int width, int height) {
  std::ostringstream line;
  line << "platform rect " << x << " " << y << " " << width << " " << height;
  LogLine(line.str());
}

void RecordingPlatformWindow::SetMouseCursor(System::MouseCursor cursor) {
  LogLine("platform cursor " + std::to_string(cursor));
}

void RecordingPlatformWindow::DragFiles(const Array<WString>& paths) {
  LogLine("platform drag " + std::to_string(paths.GetSize()) + " files");
}

void RecordingPlatformWindow::SetMousePosition(const System::Point<int>& position) {
  LogLine("platform pointer " + std::to_string(position.x) + " " + std::to_string(position.y));
}

ObjectOf<System::ExportedBitmap>& RecordingPlatformWindow::CreateExportBitmapBuffer(unsigned char) const {
  return *new (Heap{}) ObjectOf<System::ExportedBitmap>();
}

bool RecordingCanvas::SetSize(const System::Size<int>& size, int density) {
  mSize = size;
  mDensity = density;
  LogLine("canvas size " + std::to_string(size.width) + " " + std::to_string(size.height) + " " +
          std::to_string(density));
  return true;
}

void RecordingCanvas::SetCurrent() { LogLine("canvas current"); }

void RecordingCanvas::Flush() { LogLine("canvas flush"); }

System::Graphic& RecordingCanvas::CreateTextures(const Rect*, const Rect*, unsigned int) const { return gNothing; }

System::ExportedBitmap RecordingCanvas::ExportBitmap() const {
  return System::ExportedBitmap(System::BitmapInfo{0, 0, 2, 1}, Array<unsigned char>());
}

void RecordingRenderer::BeginAccess() {
  // The counters go up outside LogLine, so accesses can be counted while the log is paused.
  ++begins;
  LogLine("renderer begin");
}

void RecordingRenderer::EndAccess() {
  ++ends;
  LogLine("renderer end");
}

System::Canvas& RecordingRenderer::CreateCanvas(void*) { return *new (Heap{}) RecordingCanvas(); }

System::Canvas& RecordingRenderer::CreateBitmap(bool, bool) { return *new (Heap{}) RecordingCanvas(); }

System::Graphic& RecordingRenderer::CreatePrimitives(System::Primitive,
                                                     const ArrayViewOfType<const System::Point<float>>&, unsigned char,
                                                     float) {
  return gNothing;
}

System::Graphic& RecordingRenderer::CreatePrimitives(System::Primitive,
                                                     const ArrayViewOfType<const System::ColouredPoint>&, unsigned char,
                                                     float) {
  return gNothing;
}

void RecordingRenderer::Clear(const System::Colour& colour) {
  if (gLogPaused) return;
  std::ostringstream line;
  line << "renderer clear " << colour.red << " " << colour.green << " " << colour.blue << " " << colour.alpha;
  LogLine(line.str());
}

System::Canvas& RecordingRenderer::CreateBitmap(const System::BitmapInfo&, const unsigned char*, unsigned int, bool) {
  return *new (Heap{}) RecordingCanvas();
}

void RecordingNodeRenderer::OnAccommodate(Core::Object& node, Vantor::Object&) {
  LogLine(NameOf(node) + " accommodate");
}

void RecordingNodeRenderer::OnAlign(Core::Object& node, Vantor::Object&) { LogLine(NameOf(node) + " align"); }

void RecordingNodeRenderer::OnDraw(Matrix& matrix, Core::Object& node, bool changed) {
  if (gLogPaused) return;
  std::ostringstream line;
  line << NameOf(node) << " draw " << (changed ? "changed" : "unchanged") << " clip " << matrix.clip[0] << " "
       << matrix.clip[1] << " " << matrix.clip[2] << " " << matrix.clip[3];
  LogLine(line.str());
}

// Members are initialised in the order the class declares them, and later ones use earlier ones:
// the desktop takes the pool and the renderer. Declaring them in another order would hand it
// references that are not set yet.
TreeWorld::TreeWorld()
    : mCore(&Vantor::AquireLibrary()),
      mFiles(&File::AquireLibrary(Vantor::AquireLibrary())),
      mPool(File::ResourcePool::Create("Tree tests", *File::FileSystem::Create(true)).Get()),
      mRenderer(new (Heap{}) RecordingRenderer()),
      mDesktop(&Desktop::Aquire(*mPool, *mRenderer)),
      mNulls(&Vantor::Detail::The<NullLibrary>::Aquire()) {
  // These settings are static and outlive a world, so they are set back here; otherwise state left
  // by one test would reach the next.
  Window::Processor::self = Window::Processor();
  Window::EnableIncrementalMouse(true);
  st_animation_speed = 1;
  // Comes last, so that lines written while the members were set up, or by the end of an earlier
  // world, are dropped.
  Log().clear();
}

TreeWorld::~TreeWorld() {
  // A drag's source would outlive the null object it points at.
  Window::Processor::CancelDrag();
  // Windows refer to their platform windows, so what is held goes before mPlatforms.
  mHeld.clear();
  mPlatforms.clear();
  {
    // The null window and node go inside graphics access, as the library ends them.
    Context scope;
    // Comes after the held nodes, which may point at the null instances, and inside braces so that
    // the access ends while the desktop still exists.
    mNulls = nullptr;
  }
  mDesktop = nullptr;
}

TestNode& TreeWorld::Hold(std::string name) {
  TestNode& node = TestNode::Make(std::move(name));
  mHeld.emplace_back(node);
  return node;
}

TestWindow& TreeWorld::MakeWindow(std::string name) {
  // Held first: the window is given this platform window by reference and must find it alive.
  mPlatforms.emplace_back(new (Heap{}) RecordingPlatformWindow());
  auto* window = new (Heap{}) TestWindow(*mPlatforms.back(), std::move(name));
  mHeld.emplace_back(*window);
  return *window;
}

}  // namespace Vantor::GLX::Core::Testing

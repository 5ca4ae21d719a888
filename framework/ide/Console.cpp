#include "framework/ide/Console.h"

#include "framework/core/Singleton.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Selector.h"
#include "framework/ide/client/GlobalImpl.h"
#include "framework/system/Services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Vantor::IDE {

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;

constexpr Key32 kStateKey{"IDE/Console"};
constexpr Key32 kUndockedKey{"IDE/Console/Undocked"};
/// Where an undocked panel's window first opens.
constexpr float kUndockedOrigin = 64.0f;
/// The platform window's style: minimisable and resizable.
constexpr unsigned int kWindowStyle = 6;
/// The default window: this wide, this much shorter than the screen, at its right edge.
constexpr float kDefaultWidth = 448.0f;
constexpr float kDefaultMargin = 96.0f;

using State = Detail::ConsoleState;
static_assert(sizeof(State) == 24);

/// The stored state; false when there is none to use.
bool ReadState(Data::Dynamic& settings, State& state) {
  const Bytes* stored = BytesSetter::Find(settings, BytesSetter::AddressOf(kStateKey));
  return stored && Detail::DecodeConsoleState(stored->GetValue().GetView(), state);
}

void WriteState(Data::Dynamic& settings, const State& state) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&state);
  BytesSetter::Set(settings, kStateKey,
                   Array<unsigned char>(ArrayViewOfType<const unsigned char>(bytes, sizeof state)));
}

/// The stored rectangle of the undocked panel's window; false when there is none to use.
bool ReadUndockedRect(Data::Dynamic& settings, GLX::Rect& rect) {
  const Bytes* stored = BytesSetter::Find(settings, BytesSetter::AddressOf(kUndockedKey));
  return stored && Detail::DecodeUndockedRect(stored->GetValue().GetView(), rect);
}

void WriteUndockedRect(Data::Dynamic& settings, const GLX::Rect& rect) {
  const float values[4] = {rect.x, rect.y, rect.width, rect.height};
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(values);
  BytesSetter::Set(settings, kUndockedKey,
                   Array<unsigned char>(ArrayViewOfType<const unsigned char>(bytes, sizeof values)));
}

/// The undocked panel's place in the tab group's bag.
Address UndockedAddress() noexcept { return Address::Of<Console::UndockedPanel>(Key32()); }

/// Screen 0's right edge, vertically centred, with the default size: the
/// place beside an editor that takes no room.
GLX::Rect DefaultRect() { return Detail::PlaceBeside(System::GetScreen(0), GLX::Rect{0, 0, 0, 0}); }

GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

}  // namespace

Console::Console(Data::Dynamic& settings, Vantor::Object& owner, FnOfType<void()> onClose)
    : mSettings(&settings),
      mGlobal(GlobalImpl::GetRunning()),
      mOwner(&owner),
      mPlatform(System::Window::Create(kWindowStyle, true)) {
  mDelegate = new (Vantor::Heap{}) Delegate(*this, *mPlatform, std::move(onClose));
  sRunning = this;
}

Console::~Console() {
  sRunning = nullptr;
  const GLX::Core::Context scope;
  const GLX::Rect& rect = mDelegate->GetRect();
  WriteState(*mSettings,
             {{rect.x, rect.y, rect.width, rect.height}, mDelegate->GetSelected().GetValue(), mUndocked.GetValue()});
  mDelegate = nullptr;
  mPlatform = Reference<System::Window>();
}

void Console::OnClose() const { mDelegate->OnClose(); }

Console::Delegate::Delegate(Console& console, System::Window& platform, FnOfType<void()> onClose)
    : GLX::Window(platform, console.GetOwner()),
      mConsole(console),
      mSheet(Detail::AquireStylesheet()),
      mOnClose(std::move(onClose)),
      mTabs(new (Vantor::Heap{}) GLX::TabGroup()),
      mDockNext([this](float) {
        mDockNext.Leave();
        Dock();
      }) {
  mTabs->SetStyle(mSheet->QueryChildByID(Key32("Dialog"), NullStyle()));
  mPanels = Detail::CreateConsolePanels(console.GetSettings(), *mSheet);
  for (const Detail::ConsolePanel& panel : mPanels) {
    GLX::Style* kept = Data::Detail::Setter<GLX::Style>::Get(*panel.page, Key32());
    mTabs->AddItem_(kept ? *kept : mTabs->GetTabStyle(), panel.name, *panel.page);
  }
  GLX::SetFlag(*mTabs, GLX::kResizeX, true);
  GLX::SetFlag(*mTabs, GLX::kResizeY, true);
  SetContent(*mTabs);

  GLX::Rect rect = DefaultRect();
  mDefaultPlace = true;
  if (!mPanels.Empty()) mSelected = mPanels[0].page->GetID();
  Key32 undocked;
  if (State state; ReadState(console.GetSettings(), state)) {
    rect = {state.rect[0], state.rect[1], state.rect[2], state.rect[3]};
    mSelected = Key32(state.selected);
    undocked = Key32(state.undocked);
    mDefaultPlace = false;
  }
  for (unsigned int i = 0; i < mPanels.GetSize(); ++i) {
    if (mPanels[i].page->GetID() == mSelected) mTabs->GetPages().SetIndex(i);
    if (mPanels[i].page->GetID() == undocked && undocked != Key32()) Undock(undocked);
  }
  SetRect(rect);
  SetDisplayMode(System::kWindowNormal);

  GLX::SetEventHandler(*mTabs, GLX::MsgID::kSelect, [this](GLX::Object&, GLX::Msg& msg) {
    const unsigned int index = GLX::GetEventIndex(msg, GLX::MsgID::kSelect);
    if (index >= mPanels.GetSize()) return false;
    mSelected = mPanels[index].page->GetID();
    // The Tab key reaches a hidden tab too: its page came back to the
    // selector, so its window goes.
    if (const UndockedPanel* panel = GetUndockedPanel(); panel && &panel->GetPage() == mPanels[index].page.Get())
      Dock();
    return false;
  });
  GLX::SetEventHandler(mTabs->GetTabBar(), GLX::MsgID::kMouseDown,
                       [this](GLX::Object& tab, GLX::Msg& msg) { return OnTabPress(tab, msg); });
}

Console::Delegate::~Delegate() {
  // While the tab group and its tabs are whole.
  Dock();
}

Console::UndockedPanel* Console::Delegate::GetUndockedPanel() const {
  Vantor::Object* found = nullptr;
  mTabs->OnQueryObject(UndockedAddress(), found);
  return found && found->IsA<UndockedPanel>() ? static_cast<UndockedPanel*>(found) : nullptr;
}

void Console::Delegate::Undock(Key32 key) {
  for (unsigned int i = 0; i < mPanels.GetSize(); ++i) {
    if (mPanels[i].page->GetID() != key) continue;
    // The one undocked before goes first: its window gives the page back
    // and stores its rectangle before the new one reads it. A dock still
    // due from its close is done now, not to the new one.
    mDockNext.Leave();
    Dock();
    Reference<Vantor::Object> panel(new (Vantor::Heap{}) UndockedPanel(mConsole, *this, i));
    mTabs->OnStoreObject(UndockedAddress(), panel);
    return;
  }
}

void Console::Delegate::Dock() {
  if (!GetUndockedPanel()) return;
  mConsole.SetUndocked(Key32());
  mTabs->OnRemoveObject(UndockedAddress());
}

void Console::Delegate::ShowBeside(System::Window& editor, const GLX::Rect& rect) {
  // Shown before it is sized, a window is a point across at first.
  if (rect.width <= 1 || rect.height <= 1) return;
  // The window reports a new rectangle later: the one asked for counts.
  GLX::Rect place = GetRect();
  if (mDefaultPlace) {
    mDefaultPlace = false;
    place = Detail::PlaceBeside(System::GetScreen(0), rect);
    SetRect(place);
  }
  if (Detail::Overlap(place, rect))
    GetPlatformWindow().Attach(editor);
  else
    GetPlatformWindow().Detach();
}

bool Console::Delegate::OnTabPress(GLX::Object& tab, GLX::Msg& press) {
  if ((GLX::IsClick(press) & 2u) == 0) return false;
  const WString& text = GLX::GetText(tab, Key32());
  for (const Detail::ConsolePanel& panel : mPanels) {
    if (text.GetSize() != panel.name.GetSize() ||
        !std::equal(panel.name.GetData(), panel.name.GetData() + panel.name.GetSize(), text.GetData()))
      continue;
    GLX::ContextMenu& menu = GLX::OpenContextMenu(mSheet->QueryChildByID(Key32("Menu"), NullStyle()));
    const Key32 key = panel.page->GetID();
    // The menu may outlive the console.
    GLX::SetEventHandlerVoid(menu.AddItem(WStringView(L"Undock"), GLX::Text::kClipNone), GLX::MsgID::kMouseDown, [key] {
      if (Console* console = Console::GetRunning()) console->GetWindow().Undock(key);
    });
  }
  return true;
}

Console::UndockedPanel::UndockedPanel(Console& console, Delegate& window, unsigned int position)
    : mSettings(&console.GetSettings()),
      mPlatform(System::Window::Create(kWindowStyle, true)),
      mTab(window.GetTabs().GetTab(position)),
      mPage(window.GetTabs().GetPages().GetItem(position)),
      mGroup(&window.GetTabs()) {
  GLX::Object& page = *mPage;
  GLX::SetFlag(page, GLX::kResizeX, true);
  GLX::SetFlag(page, GLX::kResizeY, true);
  console.SetUndocked(page.GetID());
  GLX::Detail::Hide(*mTab);

  const GLX::Size current = page.GetSize();
  mWindow = new (Vantor::Heap{}) GLX::Window(*mPlatform, console.GetOwner());
  mWindow->SetDisplayMode(System::kWindowNormal);
  mWindow->SetContent(page);
  mWindow->SetBackgroundColour(window.GetBackgroundColour());

  GLX::Rect rect{kUndockedOrigin, kUndockedOrigin, current.width, current.height};
  ReadUndockedRect(*mSettings, rect);
  mWindow->MeasureContent();
  const GLX::Size& natural = page.GetLayoutData().measured_size;
  rect.width = std::max(rect.width, natural.width);
  rect.height = std::max(rect.height, natural.height);
  mWindow->SetRect(rect);

  // The page's window closing: the panel counts as docked from now on, and
  // the window, inside whose own call this runs, goes at the next frame.
  Console::Delegate* const delegate = &window;
  GLX::SetEventHandlerVoid(static_cast<GLX::Object&>(page.GetParent()), GLX::MsgID::kClose, [delegate] {
    if (Console* running = Console::GetRunning()) running->SetUndocked(Key32());
    delegate->DockLater();
  });
}

Console::UndockedPanel::~UndockedPanel() {
  const GLX::Core::Context scope;
  WriteUndockedRect(*mSettings, mWindow->GetRect());
  mWindow = Reference<GLX::Window>();
  mPlatform = Reference<System::Window>();
  // The selector never attaches but the shown page: it comes back there
  // when it is the shown one.
  GLX::Object& page = *mPage;
  GLX::Selector& pages = mGroup->GetPages();
  if (&pages.GetItem(pages.GetIndex()) == &page && &page.GetParent() != &pages) {
    page.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
    page.Realign();
    page.SetParent(pages);
  }
  GLX::Detail::Show(*mTab);
}

Console& AquireDebugConsole(Data::Dynamic& settings, Vantor::Object& owner, const FnOfType<void()>& onClose) {
  // The console's windows and pages are made here.
  GLX::Core::Context scope;
  return Vantor::Detail::The<Console>::Aquire(settings, owner, onClose);
}

namespace Detail {

bool DecodeConsoleState(ArrayViewOfType<const unsigned char> bytes, ConsoleState& state) noexcept {
  if (bytes.GetSize() < sizeof state) return false;
  std::memcpy(&state, bytes.GetData(), sizeof state);
  for (float value : state.rect)
    if (!std::isfinite(value)) return false;
  return true;
}

bool DecodeUndockedRect(ArrayViewOfType<const unsigned char> bytes, GLX::Rect& rect) noexcept {
  float values[4];
  if (bytes.GetSize() < sizeof values) return false;
  std::memcpy(values, bytes.GetData(), sizeof values);
  for (float value : values)
    if (!std::isfinite(value)) return false;
  rect = {values[0], values[1], values[2], values[3]};
  return true;
}

GLX::Rect PlaceBeside(const System::Rect<int>& screen, const GLX::Rect& editor) {
  const float left = static_cast<float>(screen.x);
  const float right = static_cast<float>(screen.x + screen.width);
  // Screen 0's top is the top of the window coordinates.
  GLX::Rect place{right - kDefaultWidth, kDefaultMargin / 2.0f, kDefaultWidth,
                  static_cast<float>(screen.height) - kDefaultMargin};
  if (editor.x + editor.width > place.x && editor.x - kDefaultWidth >= left) place.x = left;
  return place;
}

bool Overlap(const GLX::Rect& a, const GLX::Rect& b) noexcept {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Reference<GLX::StyleSheet> AquireStylesheet() {
  return GLX::Detail::RetrieveStyleSheet(GLX::Core::desktop->GetResourcePool(), WStringView(L"vantor-styles.txt"), 1.0f,
                                         *Vantor::Detail::NullInstance<Client>::instance);
}

void EnumuratePanels(const FnOfType<void(GLX::Object& page)>& visit) {
  const Console* console = Console::GetRunning();
  if (!console) return;
  for (const ConsolePanel& panel : console->GetWindow().GetPanels()) visit(*panel.page);
}

}  // namespace Detail

}  // namespace Vantor::IDE

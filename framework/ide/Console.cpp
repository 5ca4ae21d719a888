#include "framework/ide/Console.h"

#include "framework/core/Singleton.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Selector.h"
#include "framework/ide/client/GlobalImpl.h"
#include "framework/system/Services.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Vantor::IDE {

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;

constexpr Key32 kStateKey{"IDE/Console"};
/// The platform window's style: minimisable and resizable.
constexpr unsigned int kWindowStyle = 6;
/// The default window: this wide, this much shorter than the screen, at its right edge.
constexpr float kDefaultWidth = 448.0f;
constexpr float kDefaultMargin = 96.0f;

/// The layout of the state entry (see Console.h).
struct State {
  float rect[4];
  unsigned int selected;
  unsigned int undocked;
};
static_assert(sizeof(State) == 24);

/// The stored state; false when there is none to use.
bool ReadState(Data::Dynamic& settings, State& state) {
  const Bytes* stored = BytesSetter::Find(settings, BytesSetter::AddressOf(kStateKey));
  if (!stored || stored->GetValue().GetSize() < sizeof state) return false;
  std::memcpy(&state, stored->GetValue().GetData(), sizeof state);
  for (float value : state.rect)
    if (!std::isfinite(value)) return false;
  return true;
}

void WriteState(Data::Dynamic& settings, const State& state) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&state);
  BytesSetter::Set(settings, kStateKey,
                   Array<unsigned char>(ArrayViewOfType<const unsigned char>(bytes, sizeof state)));
}

/// Screen 0's right edge, vertically centred, with the default size.
GLX::Rect DefaultRect() {
  const System::Rect<int> screen = System::GetScreen(0);
  const float height = static_cast<float>(screen.height) - kDefaultMargin;
  // Screen 0's top is the top of the window coordinates.
  return {static_cast<float>(screen.x + screen.width) - kDefaultWidth, kDefaultMargin / 2.0f, kDefaultWidth, height};
}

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
      mSheet(Detail::AquireStylesheet()),
      mOnClose(std::move(onClose)),
      mTabs(new (Vantor::Heap{}) GLX::TabGroup()) {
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
  if (!mPanels.Empty()) mSelected = mPanels[0].page->GetID();
  if (State state; ReadState(console.GetSettings(), state)) {
    rect = {state.rect[0], state.rect[1], state.rect[2], state.rect[3]};
    mSelected = Key32(state.selected);
  }
  for (unsigned int i = 0; i < mPanels.GetSize(); ++i)
    if (mPanels[i].page->GetID() == mSelected) mTabs->GetPages().SetIndex(i);
  SetRect(rect);
  SetDisplayMode(System::kWindowNormal);

  GLX::SetEventHandler(*mTabs, GLX::MsgID::kSelect, [this](GLX::Object&, GLX::Msg& msg) {
    const unsigned int index = GLX::GetEventIndex(msg, GLX::MsgID::kSelect);
    if (index < mPanels.GetSize()) mSelected = mPanels[index].page->GetID();
    return false;
  });
}

Console& AquireDebugConsole(Data::Dynamic& settings, Vantor::Object& owner, const FnOfType<void()>& onClose) {
  // The console's windows and pages are made here.
  GLX::Core::Context scope;
  return Vantor::Detail::The<Console>::Aquire(settings, owner, onClose);
}

namespace Detail {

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

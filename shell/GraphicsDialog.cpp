/*
 * Builds the settings page for the interface and turns clicks on it into changes. The constructor
 * creates the rows and gives toggles only to options that the renderer's configuration holds;
 * OnUpdate then reads the shown state afresh from the window, the settings and the renderer.
 * OnMessage fills the pop-up menus and hands mouse presses to OnMouseDown, which stores or applies
 * the new value.
 */
#include "shell/GraphicsDialog.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Restart.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/InterfaceSettings.h"

#include <iterator>

namespace ORV {

using namespace Vantor;
using GLX::Object;

namespace {

constexpr WStringView kTitle{L"User Interface", 14};
// The trademarked name of the other platform's high-density drawing is not
// ours to show: every platform gets the plain one.
constexpr WStringView kHDLabel{L"DPI Aware", 9};
constexpr WStringView kOpenGLText{L"OpenGL", 6};
constexpr WStringView kDirect3DText{L"Direct3D", 8};

void PlaceIn(Object& child, Object& parent) {
  child.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  child.SetParent(parent);
}

unsigned int ProductID() { return global->GetProduct().GetID(); }

// A copy: editing it changes nothing until SetOption hands it back through global.
GraphicsDialog::Configuration RendererConfiguration() { return GLX::Core::desktop->GetRenderer().GetConfiguration(); }

}  // namespace

GraphicsDialog::GraphicsDialog(PrefsDialog& owner, bool resizable, const Configuration& configuration)
    : Page(owner, kTitle),
      mView(*graphics, L"View"),
      mSize(*graphics, L"Size", WStringView()),
      mEngine(*graphics, L"Graphics Engine"),
      mRendererRow(*graphics, L"Renderer", WStringView()),
      mInput(*graphics, L"Input"),
      mRelativeMouse(*graphics, WString(L"Relative Mouse")),
      mAnimations(*graphics, WString(L"Animated Transitions")) {
  // With resizable set, the size row is left without a parent, so it does not show, though
  // OnUpdate still sets its text.
  if (!resizable) PlaceIn(mSize, mView.GetBody());
  PlaceIn(mAnimations, mView.GetBody());
  PlaceIn(mView, *this);
  PlaceIn(mRelativeMouse, mInput.GetBody());
  PlaceIn(mInput, *this);
  FillOptions(resizable, configuration);
  PlaceIn(mEngine, *this);
  // Last, because updating goes through the rows and toggles placed above.
  Update();
}

GraphicsDialog::~GraphicsDialog() = default;

void GraphicsDialog::FillOptions(bool resizable, const Configuration& configuration) {
  mOptionTable.Retrieve(kHD, kHDLabel);
  mOptionTable.Retrieve(kAA, WStringView(L"Anti-Aliasing"));
  mOptionTable.Retrieve(kPG, WStringView(L"Shaders"));
  mOptionTable.Retrieve(kTX, WStringView(L"Texture Rendering"));
  mOptionTable.Retrieve(kD3DTX, WStringView(L"Texture Rendering (D3D)"));
  if (resizable) mOptionTable.Retrieve(kFS, WStringView(L"True Fullscreen"));
  // A configuration without kRenderer offers no choice of renderer, so the row stays out. Any kind
  // but kDirect3D is shown as OpenGL.
  if (const unsigned int* kind = configuration.SearchValue(kRenderer, static_cast<const unsigned int*>(nullptr))) {
    mRendererKind = Key32(*kind);
    PlaceIn(mRendererRow, mEngine.GetBody());
    GLX::SetText(mRendererRow.value, WString(mRendererKind == kDirect3D ? kDirect3DText : kOpenGLText), Key32());
  }
  // Must precede the loop below: when the configuration has both texture keys, only the D3D toggle
  // is made; with kTX alone the general one is.
  if (configuration.Search(kD3DTX) != Configuration::kNotFound)
    if (const unsigned int at = mOptionTable.Search(kTX); at != decltype(mOptionTable)::kNotFound)
      mOptionTable.Remove(at);
  for (const auto& option : mOptionTable) {
    if (configuration.Search(option.key) == Configuration::kNotFound) continue;
    Toggle& toggle = *new (Heap{}) Toggle(*graphics, WString(option.value));
    // The ID carries the option's key back to OnUpdate and OnMouseDown.
    toggle.SetID(option.key);
    mOptions.Append(&toggle);
    PlaceIn(toggle, mEngine.GetBody());
  }
}

void GraphicsDialog::SetOption(Key32 key, unsigned int value) {
  // Starts from the whole current configuration, so the other options keep their values.
  Configuration configuration = RendererConfiguration();
  configuration.Retrieve(key) = value;
  global->SetGraphicsConfiguration(configuration, true);
}

void GraphicsDialog::OnUpdate() {
  const float scale = GetStyleSheetScale(ProductID(), kDefaultStyleSheetScale);
  // The exact comparison works because the menu stores scales from this same table; a scale
  // outside it leaves the text as it was.
  for (const StyleSheetSize& size : kStyleSheetSizes)
    if (size.scale == scale) GLX::SetText(mSize.value, WString(size.name), Key32());
  GLX::Enable(mRelativeMouse, GLX::Core::Window::CanIncrementalMouse());
  GLX::Select(mRelativeMouse, GLX::Core::Window::IncrementalMouseEnabled());
  GLX::Select(mAnimations, ReadBoolSetting(global->GetSettings(), kAnimations, true));
  const Configuration configuration = RendererConfiguration();
  for (Toggle* toggle : mOptions) {
    // A key that has left the configuration reads as off; any value but 0 reads as on.
    const unsigned int off = 0;
    GLX::Select(*toggle, *configuration.SearchValue(toggle->GetID(), &off) != 0);
  }
}

bool GraphicsDialog::OnMessage(Object& source, GLX::Msg& msg) {
  if (GLX::Menu* menu = GLX::GetPopupMenu(msg)) {
    if (&source == &mSize) {
      const float scale = GetStyleSheetScale(ProductID(), kDefaultStyleSheetScale);
      for (const StyleSheetSize& size : kStyleSheetSizes)
        GLX::Select(menu->AddItem(size.name, GLX::Text::kClipNone), size.scale == scale);
      GLX::SetOnMenuSelect(*menu, [](Object&, unsigned int index) {
        // Items were added in table order, so the item's index is the index of its size; an index
        // past the table is ignored.
        if (index < std::size(kStyleSheetSizes)) SetStyleSheetScale(ProductID(), kStyleSheetSizes[index].scale);
      });
      return true;
    }
    if (&source == &mRendererRow) {
      for (const Key32 kind : {kOpenGL, kDirect3D}) {
        Object& item = menu->AddItem(kind == kOpenGL ? kOpenGLText : kDirect3DText, GLX::Text::kClipNone);
        GLX::Select(item, mRendererKind == kind);
        GLX::SetEventHandlerVoid(item, GLX::MsgID::kMouseDown, [kind] { SetOption(kRenderer, kind.GetValue()); });
      }
      return true;
    }
  }
  if (msg.GetID() != GLX::MsgID::kMouseDown) return Page::OnMessage(source, msg);
  return OnMouseDown(source) || Page::OnMessage(source, msg);
}

bool GraphicsDialog::OnMouseDown(Object& source) {
  if (&source == &mRelativeMouse) {
    if (!GLX::Core::Window::CanIncrementalMouse()) return true;
    const bool on = !GLX::Core::Window::IncrementalMouseEnabled();
    StoreBoolSetting(global->GetSettings(), kRelativeMouse, on);
    GLX::Core::Window::EnableIncrementalMouse(on);
    Update();
    return true;
  }
  if (&source == &mAnimations) {
    // An absent setting counts as true, so the first press stores false. It is stored before the
    // restart, so whatever reads it from then on finds the new value.
    StoreBoolSetting(global->GetSettings(), kAnimations, !ReadBoolSetting(global->GetSettings(), kAnimations, true));
    GLX::Restart(FnOfType<void()>());
    return true;
  }
  if (&source.GetParent() == &mEngine.GetBody()) {
    const unsigned int off = 0;
    const Configuration configuration = RendererConfiguration();
    // Switches between 0 and 1 rather than flipping bits: 0 or a missing key becomes 1, and a
    // value such as 2 becomes 0.
    SetOption(source.GetID(), *configuration.SearchValue(source.GetID(), &off) != 0 ? 0u : 1u);
    return true;
  }
  return false;
}

GraphicsDialog& AddGraphicsDialog(PrefsDialog& dialog, bool resizable) {
  // The configuration is read once here, so which toggles the page has is fixed when it is made.
  return *new (Heap{}) GraphicsDialog(dialog, resizable, RendererConfiguration());
}

}  // namespace ORV

#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "shell/Library.h"
#include "shell/Popup.h"
#include "shell/PrefsDialog.h"
#include "shell/Property.h"
#include "shell/StyledType.h"

namespace ORV {

/// The "User Interface" page of Setup: the interface size (unless the window
/// is resizable), animated transitions, relative mouse movement, and a
/// toggle per graphics option the renderer reports. Everything but relative
/// mouse movement takes effect by rebuilding the editors, which builds the
/// page anew, so the renderer's options are read once, when it is made.
class GraphicsDialog final : public PrefsDialog::Page {
  VANTOR_OBJECT_CLASS(GraphicsDialog, PrefsDialog::Page, "ORV::GraphicsDialog")
 public:
  using Configuration = Library::GraphicsConfiguration;
  using Section = StyledType<Vantor::GLX::Form, 2>;
  using Chooser = StyledType<Property<Popup, Vantor::GLX::Label, Vantor::GLX::Label>, 4>;
  using Toggle = StyledType<Vantor::GLX::Button, 4>;

  static constexpr Vantor::Key32 kHD{"HD"};
  static constexpr Vantor::Key32 kAA{"AA"};
  static constexpr Vantor::Key32 kPG{"PG"};
  static constexpr Vantor::Key32 kTX{"TX"};
  static constexpr Vantor::Key32 kD3DTX{"D3D_TX"};
  static constexpr Vantor::Key32 kFS{"FS"};
  static constexpr Vantor::Key32 kRenderer{"Renderer"};
  static constexpr Vantor::Key32 kOpenGL{"OpenGL"};
  static constexpr Vantor::Key32 kDirect3D{"Direct3D"};

  /// The page for the renderer options reported in configuration.
  GraphicsDialog(PrefsDialog& owner, bool resizable, const Configuration& configuration);
  ~GraphicsDialog() override;

  /// Writes the renderer's whole configuration back with key's value
  /// replaced, and rebuilds the editors on it.
  static void SetOption(Vantor::Key32 key, unsigned int value);

  Section& GetViewSection() noexcept { return mView; }
  Section& GetEngineSection() noexcept { return mEngine; }
  Section& GetInputSection() noexcept { return mInput; }
  Chooser& GetSizeRow() noexcept { return mSize; }
  Chooser& GetRendererRow() noexcept { return mRendererRow; }
  Toggle& GetRelativeMouse() noexcept { return mRelativeMouse; }
  Toggle& GetAnimations() noexcept { return mAnimations; }
  const Vantor::Array<Toggle*>& GetOptions() const noexcept { return mOptions; }

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  void FillOptions(bool resizable, const Configuration& configuration);
  bool OnMouseDown(Vantor::GLX::Object& source);

  Vantor::Sequence<Vantor::Key32, Vantor::WStringView> mOptionTable;
  Vantor::Key32 mRendererKind;
  Section mView;
  Chooser mSize;
  Section mEngine;
  Chooser mRendererRow;
  Section mInput;
  Toggle mRelativeMouse;
  Toggle mAnimations;
  Vantor::Array<Toggle*> mOptions;
};

/// Adds the "User Interface" page, for the running renderer's options, to
/// dialog. resizable: the editor's window can be resized by the user.
GraphicsDialog& AddGraphicsDialog(PrefsDialog& dialog, bool resizable);

}  // namespace ORV

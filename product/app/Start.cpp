#include "product/app/Start.h"

#include "framework/gui/opengl/OpenGL.h"
#include "framework/gui/widgets/ToolkitSetUp.h"
#include "instrument/engine/Callback.h"
#include "instrument/ui/ApplicationViews.h"
#include "product/app/ScriptDocumentation.h"
#include "product/editor/Callback.h"
#include "services/documentation/Documentation.h"

namespace Kerf {

void Start() noexcept {
  Vantor::System::Common::OpenGL::Register();
  // The editor's table answers the page and hands every other key to the engine's.
  Plexa::RegisterCallback(&Editor::Callback);
  Plexa::ApplicationViews::Register();
  // The IDE's documentation lists Kerf's own script names.
  Creator::SetDocumentationSource(&DocumentScripts);
  // Last: the toolkit's layer kinds follow those the instrument appends.
  Vantor::GLX::SetUpToolkit();
}

namespace {

// A plug-in host enters through the wrapper (VSTPluginMain, AudioUnitFactory),
// which calls OnConfigure first: loading the shared object starts the product.
const bool kStarted = (Start(), true);

}  // namespace

}  // namespace Kerf

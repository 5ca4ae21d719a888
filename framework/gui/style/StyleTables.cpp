#include "framework/gui/style/StyleTables.h"

#include "framework/gui/style/CachedMorphRenderer.h"
#include "framework/gui/style/LogarithmicTransition.h"

namespace Vantor::GLX::Detail {

namespace {

/// Puts the tables in the library's slots at program start.
struct Installation {
  Installation() noexcept {
    CStyleImpl::st_createrendererfns = kCreateRendererTable;
    CStyleImpl::st_modifybyfns = kModifyByTable;
    CStyleTransitionImpl::st_morphfns = kMorphTable;
    CStyleTransitionImpl::st_cachedrenderer = &CachedMorphRenderer::Share;
    st_transitionmakers[0] = kTransitionMakers[0];
    st_transitionmakers[1] = kTransitionMakers[1];
  }
};

const Installation gInstallation;

}  // namespace

}  // namespace Vantor::GLX::Detail

// Nothing refers to the installation; every program that links this group
// asks the linker for this symbol (kerf_unit_registrations), which brings it in.
extern "C" {
extern const unsigned char kerf_glx_style_tables;
const unsigned char kerf_glx_style_tables = 1;
}

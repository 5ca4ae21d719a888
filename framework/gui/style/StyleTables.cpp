#include "framework/gui/style/StyleTables.h"

namespace Vantor::GLX::Detail {

namespace {

/// Puts the tables in the library's slots at program start.
struct Installation {
  Installation() noexcept {
    CStyleImpl::st_createrendererfns = kCreateRendererTable;
    CStyleImpl::st_modifybyfns = kModifyByTable;
    CStyleTransitionImpl::st_morphfns = kMorphTable;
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

/*
 * Lets scripts switch and read whether an engine sounds several slices at once. Both functions
 * accept a module of any kind and check that it is an Engine before the cast, so a script may pass
 * another module without harm. The state itself stays in the engine.
 */
#include "product/editor/ScriptPolyphony.h"

#include "framework/script/TBindings.h"
#include "framework/script/binder/Bind.h"
#include "instrument/script/NodalVM.h"
#include "product/engine/Engine.h"

namespace Kerf::Editor {

namespace {

using Byte = unsigned char;

/// Any other module has no slices to cut: nothing happens.
void EnablePoly(Nodal::Module& module, Byte on) {
  if (module.IsA<Engine>()) static_cast<Engine&>(module).EnablePoly(on != 0);
}

// The && binds before the ?:, so a module that is not an Engine answers 0, just like an engine
// with polyphony off.
Byte PolyEnabled(Nodal::Module& module) {
  return module.IsA<Engine>() && static_cast<Engine&>(module).PolyEnabled() ? 1 : 0;
}

}  // namespace

void BindPolyphony(Vantor::VM::TBindings& environment) {
  const Vantor::Key32 kerf = environment.RegisterNamespace(Vantor::CString("Kerf"));
  Vantor::VM::Bind<&EnablePoly>(
      environment, kerf, "EnablePoly",
      {"module, on",
       "Lets up to 8 slices of the engine module sound at once (on not 0), or one at a time, where a new note cuts "
       "the sounding slice, as the header's POLY button does; one undo step, kept with the session."});
  Vantor::VM::Bind<&PolyEnabled>(environment, kerf, "PolyEnabled",
                                 {"module", "1 while the engine module lets up to 8 slices sound at once."});
}

}  // namespace Kerf::Editor

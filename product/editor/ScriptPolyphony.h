#pragma once

namespace Vantor::VM {
class TBindings;
}

namespace Kerf::Editor {

/// Registers "Kerf::EnablePoly" and "Kerf::PolyEnabled": a program or a view
/// lets the engine sound one slice at a time (the start: a new note cuts the
/// sounding slice) or up to 8 at once, as the header's POLY button does. Not
/// for a processor: the change is an undo step of the main thread.
void BindPolyphony(Vantor::VM::TBindings& environment);

}  // namespace Kerf::Editor

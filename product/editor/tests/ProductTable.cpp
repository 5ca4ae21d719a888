#include "instrument/engine/Callback.h"
#include "product/editor/Callback.h"

// The tests' instances are made through the product's table, as the
// product's start-up registers it: the units below register tables of their
// own as the default (the engine's, the script library's), and only the last
// registered of those would answer.

namespace {

const bool kRegistered = (Plexa::RegisterCallback(&Kerf::Editor::Callback), true);

}  // namespace

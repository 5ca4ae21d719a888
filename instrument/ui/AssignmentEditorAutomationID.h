#pragma once

#include "instrument/engine/AssignmentManager.h"

namespace Plexa {

/// The automation id a parameter without one gets from manager: one past
/// the largest id in use (0 when none is, kept in 8 bits); when the manager
/// rejects that, the smallest id below the slot count that is free, or the
/// last slot when every one is taken (its parameter then loses it).
unsigned int ChooseAutomationID(const Engine::AssignmentManager& manager);

}  // namespace Plexa

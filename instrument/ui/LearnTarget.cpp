/*
 * Holds the learning cell and a counter that grows only when Set receives a different cell, so
 * repeated calls signal no change.
 */
#include "instrument/ui/LearnTarget.h"

namespace Plexa {

namespace {

const DSP::Integral32* target = nullptr;
std::uint32_t changes = 0;

}  // namespace

void LearnTarget::Set(const DSP::Integral32* cell) noexcept {
  if (cell == target) return;
  target = cell;
  ++changes;
}

const DSP::Integral32* LearnTarget::Get() noexcept { return target; }

std::uint32_t LearnTarget::GetChangeCount() noexcept { return changes; }

}  // namespace Plexa

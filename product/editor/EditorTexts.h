#pragma once

#include "framework/core/ArrayView.h"

#include <iterator>

// The page's fixed texts, by the index the engine reports.

namespace Kerf::Editor {

/// By slicing mode (Engine::Mode).
inline constexpr Vantor::WStringView kSliceModes[] = {{L"Detect", 6}, {L"Grid", 4}, {L"Split", 5}, {L"Manual", 6}};
/// By grid division index.
inline constexpr Vantor::WStringView kGridOptions[] = {{L"4/1", 3},  {L"2/1", 3},  {L"1/1", 3},
                                                       {L"1/2", 3},  {L"1/4", 3},  {L"1/8", 3},
                                                       {L"1/16", 4}, {L"1/32", 4}, {L"1/64", 4}};
/// By the same index: a split has no parts below 2.
inline constexpr Vantor::WStringView kSplitOptions[] = {{L"", 0},  {L"", 0},   {L"", 0},
                                                        {L"2", 1}, {L"4", 1},  {L"8", 1},
                                                        {L"16", 2}, {L"32", 2}, {L"64", 2}};
/// By choke group, 0 none.
inline constexpr Vantor::WStringView kChokeGroups[] = {{L"OFF", 3}, {L"1", 1}, {L"2", 1}, {L"3", 1}, {L"4", 1},
                                                       {L"5", 1},   {L"6", 1}, {L"7", 1}, {L"8", 1}};

static_assert(std::size(kGridOptions) == std::size(kSplitOptions));

}  // namespace Kerf::Editor

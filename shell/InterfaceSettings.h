#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

// The interface size: one of five scales of the products' style sheets,
// stored per sheet id (as a rule the product's) and per kind of build in the
// global settings under StyleSheetScaleKey:
//
//   offset  size  meaning
//   0       4     the scale, an IEEE single, little-endian
//
// The standalone application keeps its own size; the VST and the Audio Unit
// share one. Main thread only.

namespace ORV {

struct StyleSheetSize {
  float scale;
  Vantor::WStringView name;
};

inline constexpr StyleSheetSize kStyleSheetSizes[] = {{1.0f, {L"Compact", 7}},
                                                      {1.125f, {L"Medium", 6}},
                                                      {1.25f, {L"Large", 5}},
                                                      {1.5f, {L"Extra Large", 11}},
                                                      {1.75f, {L"Huge", 4}}};
/// The size with nothing stored: "Medium".
inline constexpr float kDefaultStyleSheetScale = kStyleSheetSizes[1].scale;

/// The last part of a scale's key by Vantor::System::kApplicationType.
inline constexpr Vantor::Key32 kScaleIDs[] = {Vantor::Key32("Standalone"), Vantor::Key32("Plugin"),
                                              Vantor::Key32("Plugin")};

/// ((key of "Scale" × 33 + id) × 33 + the build's entry of kScaleIDs), mod 2^32.
Vantor::Key32 StyleSheetScaleKey(unsigned int id);

/// Stores scale for id, then rebuilds every open editor, so that the sheets
/// are read again at it (also when the scale is the one in use).
void SetStyleSheetScale(unsigned int id, float scale);
/// The scale stored for id; fallback when none is, or when what is stored is
/// not 4 bytes, not finite or outside the sizes' range.
float GetStyleSheetScale(unsigned int id, float fallback);

}  // namespace ORV

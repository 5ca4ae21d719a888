/*
 * Names the slice editor's styles and ties each id to its place in the style sheet, all at compile
 * time. The enum gives every style a small dense number, and the table holds one row per number,
 * in the same order, linking the style to its parent's id and to the key of its own name.
 * Following the parent ids up to the top-level marker gives a style's full path. The assertions at
 * the end stop the build when enum and table drift apart in size or the rows fail the order check.
 */
#pragma once

#include "framework/core/Key.h"
#include "instrument/ui/StylePathTable.h"

#include <cstdint>
#include <iterator>

// The styles the slice editor takes from "kerf-styles.txt", one row each:
// the row's id, the row it hangs below (kFromSheet for a top-level block)
// and the key of its name there. Rows are looked up in order, so a parent
// always comes before its children; below a style the sheet lacks, every
// child is the null style too.

namespace Kerf {

// The values run from 0 without gaps, and each equals the position of its row in kStylePaths. A
// new style therefore needs its id before kCount, a row at the same position in the table and a
// higher number in the size assertion.
enum class StyleID : std::uint8_t {
  kHeader,
  kHeaderPlay,
  kHeaderMidi,
  kHeaderPoly,
  kHeaderPanic,
  kSliceDisplay,
  kSliceDisplayMapping,
  kSliceDisplaySampleDisplay,
  kSliceDisplayZoombar,
  // This and the next three hang below kSliceDisplaySampleDisplay, one level deeper than their
  // names suggest.
  kSliceDisplayTrim,
  kSliceDisplaySelection,
  kSliceDisplayHighlight,
  kSliceDisplayDim,
  kProperties,
  kPropertiesSection,
  kPropertiesKeyValue,
  kPropertiesTrack,
  kPropertiesTrim,
  kPropertiesMarker,
  kPropertiesLoop,
  kPropertiesPower,
  kPropertiesUnlink,
  kPropertiesTail,
  kPropertiesRelease,
  kPropertiesLoopFlip,
  // A child of kProperties despite its short name, so the four export ids below sit at the third
  // level.
  kExport,
  kExportMidi,
  kExportSlice,
  kExportLoop,
  kExportOptions,
  // Top-level, and distinct from kPropertiesSection: both rows use the key "Section", and only the
  // parent tells them apart.
  kSection,
  kSectionHeader,
  kSectionHeaderPower,
  kSectionHeaderIndex,
  kParamArea,
  kParamAreaAll,
  kParamAreaDec,
  kParamAreaInc,
  kParamAreaPopup,
  kParamAreaSubPopup,
  kParamAreaRoot,
  kParamAreaRootKey,
  kParamAreaRootClear,
  kParamAreaParam,
  kParamAreaSubParam,
  kParamAreaModulator,
  kParamAreaModulatorDisplay,
  kParamAreaSensitivity,
  kParamAreaSensitivityPoti,
  kParamAreaVoiceFX,
  kFooter,
  kFooterPopup,
  kFooterMatrix,
  kCount,
  // Shares the value 53 with kCount, which no row has as its id, so it can't be mistaken for a
  // real parent. It must stay equal to or above the count as styles are added, which the alias
  // ensures.
  kFromSheet = kCount,  ///< the parent of a top-level block
};

using StylePath = Plexa::StylePathRow<StyleID>;

// A path is read from child to parent. kSliceDisplayTrim is row 9, its parent is row 7
// (SampleDisplay), whose parent is row 5 (SliceDisplay), whose parent is kFromSheet: SliceDisplay,
// SampleDisplay, Trim. Key spelling differs between rows, as in "Midi" and "MIDI", or the
// lower-case "header" and "poti".
inline constexpr StylePath kStylePaths[] = {
    {StyleID::kHeader, StyleID::kFromSheet, Vantor::Key32("Header")},
    {StyleID::kHeaderPlay, StyleID::kHeader, Vantor::Key32("Play")},
    {StyleID::kHeaderMidi, StyleID::kHeader, Vantor::Key32("Midi")},
    {StyleID::kHeaderPoly, StyleID::kHeader, Vantor::Key32("Poly")},
    {StyleID::kHeaderPanic, StyleID::kHeader, Vantor::Key32("Panic")},
    {StyleID::kSliceDisplay, StyleID::kFromSheet, Vantor::Key32("SliceDisplay")},
    {StyleID::kSliceDisplayMapping, StyleID::kSliceDisplay, Vantor::Key32("Mapping")},
    {StyleID::kSliceDisplaySampleDisplay, StyleID::kSliceDisplay, Vantor::Key32("SampleDisplay")},
    {StyleID::kSliceDisplayZoombar, StyleID::kSliceDisplay, Vantor::Key32("Zoombar")},
    {StyleID::kSliceDisplayTrim, StyleID::kSliceDisplaySampleDisplay, Vantor::Key32("Trim")},
    {StyleID::kSliceDisplaySelection, StyleID::kSliceDisplaySampleDisplay, Vantor::Key32("Selection")},
    {StyleID::kSliceDisplayHighlight, StyleID::kSliceDisplaySampleDisplay, Vantor::Key32("Highlight")},
    {StyleID::kSliceDisplayDim, StyleID::kSliceDisplaySampleDisplay, Vantor::Key32("Dim")},
    {StyleID::kProperties, StyleID::kFromSheet, Vantor::Key32("Properties")},
    {StyleID::kPropertiesSection, StyleID::kProperties, Vantor::Key32("Section")},
    {StyleID::kPropertiesKeyValue, StyleID::kProperties, Vantor::Key32("KeyValue")},
    {StyleID::kPropertiesTrack, StyleID::kProperties, Vantor::Key32("Track")},
    {StyleID::kPropertiesTrim, StyleID::kProperties, Vantor::Key32("Trim")},
    {StyleID::kPropertiesMarker, StyleID::kProperties, Vantor::Key32("Marker")},
    {StyleID::kPropertiesLoop, StyleID::kProperties, Vantor::Key32("Loop")},
    {StyleID::kPropertiesPower, StyleID::kProperties, Vantor::Key32("Power")},
    {StyleID::kPropertiesUnlink, StyleID::kProperties, Vantor::Key32("Unlink")},
    {StyleID::kPropertiesTail, StyleID::kProperties, Vantor::Key32("Tail")},
    {StyleID::kPropertiesRelease, StyleID::kProperties, Vantor::Key32("Release")},
    {StyleID::kPropertiesLoopFlip, StyleID::kProperties, Vantor::Key32("LoopFlip")},
    {StyleID::kExport, StyleID::kProperties, Vantor::Key32("Export")},
    {StyleID::kExportMidi, StyleID::kExport, Vantor::Key32("MIDI")},
    {StyleID::kExportSlice, StyleID::kExport, Vantor::Key32("Slice")},
    {StyleID::kExportLoop, StyleID::kExport, Vantor::Key32("Loop")},
    {StyleID::kExportOptions, StyleID::kExport, Vantor::Key32("Options")},
    {StyleID::kSection, StyleID::kFromSheet, Vantor::Key32("Section")},
    {StyleID::kSectionHeader, StyleID::kSection, Vantor::Key32("header")},
    {StyleID::kSectionHeaderPower, StyleID::kSectionHeader, Vantor::Key32("Power")},
    {StyleID::kSectionHeaderIndex, StyleID::kSectionHeader, Vantor::Key32("Index")},
    {StyleID::kParamArea, StyleID::kFromSheet, Vantor::Key32("ParamArea")},
    {StyleID::kParamAreaAll, StyleID::kParamArea, Vantor::Key32("All")},
    {StyleID::kParamAreaDec, StyleID::kParamArea, Vantor::Key32("Dec")},
    {StyleID::kParamAreaInc, StyleID::kParamArea, Vantor::Key32("Inc")},
    {StyleID::kParamAreaPopup, StyleID::kParamArea, Vantor::Key32("Popup")},
    {StyleID::kParamAreaSubPopup, StyleID::kParamArea, Vantor::Key32("SubPopup")},
    {StyleID::kParamAreaRoot, StyleID::kParamArea, Vantor::Key32("Root")},
    {StyleID::kParamAreaRootKey, StyleID::kParamAreaRoot, Vantor::Key32("Key")},
    {StyleID::kParamAreaRootClear, StyleID::kParamAreaRoot, Vantor::Key32("Clear")},
    {StyleID::kParamAreaParam, StyleID::kParamArea, Vantor::Key32("Param")},
    {StyleID::kParamAreaSubParam, StyleID::kParamArea, Vantor::Key32("SubParam")},
    {StyleID::kParamAreaModulator, StyleID::kParamArea, Vantor::Key32("Modulator")},
    {StyleID::kParamAreaModulatorDisplay, StyleID::kParamAreaModulator, Vantor::Key32("Display")},
    {StyleID::kParamAreaSensitivity, StyleID::kParamArea, Vantor::Key32("Sensitivity")},
    {StyleID::kParamAreaSensitivityPoti, StyleID::kParamAreaSensitivity, Vantor::Key32("poti")},
    {StyleID::kParamAreaVoiceFX, StyleID::kParamArea, Vantor::Key32("VoiceFX")},
    {StyleID::kFooter, StyleID::kFromSheet, Vantor::Key32("Footer")},
    {StyleID::kFooterPopup, StyleID::kFooter, Vantor::Key32("Popup")},
    {StyleID::kFooterMatrix, StyleID::kFooter, Vantor::Key32("Matrix")},
};

// The cast is needed because a scoped enum doesn't convert to an integer by itself.
inline constexpr unsigned int kStyleCount = static_cast<unsigned int>(StyleID::kCount);

// An id added without its row, or a row without its id, makes the two counts differ and fails
// here. The literal 53 also makes a matched addition to both fail until it is raised.
static_assert(std::size(kStylePaths) == kStyleCount && kStyleCount == 53);
// Equal counts say nothing about order, so the order of the rows has its own check.
static_assert(Plexa::InLookupOrder(kStylePaths));

}  // namespace Kerf

/*
 * Fixes at compile time which styles the framework's views can ask for by id, and how each is
 * reached from the sheet. The constructor of Styles walks kStylePaths from first to last: it looks
 * up a top-level name in the sheet, any other name below the style already found for the row's
 * parent, and stores the result under the row's id. Reading a style later takes an index and no
 * name lookup. Enum and table must therefore change together, which the assertions at the end
 * check.
 */
#pragma once

#include "framework/core/Key.h"
#include "instrument/ui/StylePathTable.h"

#include <cstdint>
#include <iterator>

// The styles the framework's views take from "plexa-styles.txt", one row
// each: the row's id, the row it hangs below (kFromSheet for a top-level
// block) and the key of its name there. Rows are looked up in order, so a
// parent always comes before its children. A name the sheets lack gives the
// null style; row kMenuSubMenu is such a name with our sheets.

namespace Plexa {

// Each id is its row's index in kStylePaths and its slot in Styles::mStyles, so a new id goes in
// at the same place in both lists, after its parent and before kCount.
enum class StyleID : std::uint8_t {
  kDragOver,
  kDragCursor,
  kMenu,
  kMenuItem,
  kMenuOption,
  kMenuSection,
  kMenuSubMenu,
  kHeader,
  kHeaderSpacer,
  kHeaderSeparator,
  kHeaderBrowser,
  kHeaderCloud,
  kHeaderFiles,
  kHeaderParams,
  kHeaderHistory,
  kHeaderPopup,
  kHeaderUndo,
  kHeaderRedo,
  kHeaderValueDisplay,
  kHeaderInfo,
  kHints,
  kTutorial,
  kBrowser,
  kBrowserSelector,
  kBrowserHeader,
  kBrowserFilter,
  kBrowserPopup,
  kBrowserUp,
  kBrowserFavourite,
  kBrowserList,
  kBrowserSection,
  kBrowserItem,
  kBrowserItemDisabled,
  kBrowserAssignedItem,
  kBrowserFolderItem,
  kBrowserFileItem,
  kBrowserSampleItem,
  kBrowserSndpakItem,
  kBrowserFooter,
  kBrowserFooterCycle,
  kBrowserFooterAudition,
  // The deepest path: Browser, footer, audition, progress, with ids 22, 38, 40 and 41. Each is
  // greater than its parent's, so one pass resolves them all.
  kBrowserFooterAuditionProgress,
  kBrowserFooterVolume,
  kBrowserFooterTab,
  kBrowserFooterButton,
  kBrowserFooterPrev,
  kBrowserFooterNext,
  kBrowserFooterOptions,
  kBrowserSampling,
  kPresetMenu,
  kPresetMenuPrev,
  kPresetMenuNext,
  kPresetMenuItem,
  kPresetMenuEmbed,
  kPresetMenuSave,
  kPresetMenuFolderBar,
  kPresetMenuList,
  kNotifications,  ///< the shell sheet's block
  kNotificationsItem,
  kSampleDisplay,
  kNimbus,
  kNimbusExtensions,
  kNimbusExtensionsShop,
  // Last although its parent is kBrowserAssignedItem: the order asks only that the parent's id be
  // smaller, here 33 against 63, not that siblings stand together.
  kBrowserAssignedItemTextEdit,
  kCount,
  // Shares the value 64, which no row has as its id. It is no index: Styles::Get would read past
  // its array with it, so a parent must be compared with kFromSheet before it is looked up.
  kFromSheet = kCount,  ///< the parent of a top-level block
};

using StylePath = Plexa::StylePathRow<StyleID>;

// A key is looked up only below its row's parent, so one name may stand in several rows: "item"
// hangs below menu, Browser and presetmenu, and "Browser" is both a top-level block and a child of
// Header. kHeaderUndo, for example, is row 16 with parent 7, so its style is the child "Undo" of
// whatever row 7 gave.
inline constexpr StylePath kStylePaths[] = {
    {StyleID::kDragOver, StyleID::kFromSheet, Vantor::Key32("DragOver")},
    {StyleID::kDragCursor, StyleID::kFromSheet, Vantor::Key32("DragCursor")},
    {StyleID::kMenu, StyleID::kFromSheet, Vantor::Key32("menu")},
    {StyleID::kMenuItem, StyleID::kMenu, Vantor::Key32("item")},
    {StyleID::kMenuOption, StyleID::kMenu, Vantor::Key32("option")},
    {StyleID::kMenuSection, StyleID::kMenu, Vantor::Key32("section")},
    {StyleID::kMenuSubMenu, StyleID::kMenu, Vantor::Key32(0xB3A90D31u)},
    {StyleID::kHeader, StyleID::kFromSheet, Vantor::Key32("Header")},
    {StyleID::kHeaderSpacer, StyleID::kHeader, Vantor::Key32("spacer")},
    {StyleID::kHeaderSeparator, StyleID::kHeader, Vantor::Key32("separator")},
    {StyleID::kHeaderBrowser, StyleID::kHeader, Vantor::Key32("Browser")},
    {StyleID::kHeaderCloud, StyleID::kHeader, Vantor::Key32("Cloud")},
    {StyleID::kHeaderFiles, StyleID::kHeader, Vantor::Key32("Files")},
    {StyleID::kHeaderParams, StyleID::kHeader, Vantor::Key32("Params")},
    {StyleID::kHeaderHistory, StyleID::kHeader, Vantor::Key32("History")},
    {StyleID::kHeaderPopup, StyleID::kHeader, Vantor::Key32("Popup")},
    {StyleID::kHeaderUndo, StyleID::kHeader, Vantor::Key32("Undo")},
    {StyleID::kHeaderRedo, StyleID::kHeader, Vantor::Key32("Redo")},
    {StyleID::kHeaderValueDisplay, StyleID::kHeader, Vantor::Key32("ValueDisplay")},
    {StyleID::kHeaderInfo, StyleID::kHeader, Vantor::Key32("Info")},
    {StyleID::kHints, StyleID::kFromSheet, Vantor::Key32("Hints")},
    {StyleID::kTutorial, StyleID::kFromSheet, Vantor::Key32("Tutorial")},
    {StyleID::kBrowser, StyleID::kFromSheet, Vantor::Key32("Browser")},
    {StyleID::kBrowserSelector, StyleID::kBrowser, Vantor::Key32("selector")},
    {StyleID::kBrowserHeader, StyleID::kBrowser, Vantor::Key32("header")},
    {StyleID::kBrowserFilter, StyleID::kBrowser, Vantor::Key32("filter")},
    {StyleID::kBrowserPopup, StyleID::kBrowser, Vantor::Key32("popup")},
    {StyleID::kBrowserUp, StyleID::kBrowser, Vantor::Key32("up")},
    {StyleID::kBrowserFavourite, StyleID::kBrowser, Vantor::Key32("favourite")},
    {StyleID::kBrowserList, StyleID::kBrowser, Vantor::Key32("list")},
    {StyleID::kBrowserSection, StyleID::kBrowser, Vantor::Key32("section")},
    {StyleID::kBrowserItem, StyleID::kBrowser, Vantor::Key32("item")},
    {StyleID::kBrowserItemDisabled, StyleID::kBrowserItem, Vantor::Key32("disabled")},
    {StyleID::kBrowserAssignedItem, StyleID::kBrowser, Vantor::Key32("assigned-item")},
    {StyleID::kBrowserFolderItem, StyleID::kBrowser, Vantor::Key32("folder-item")},
    {StyleID::kBrowserFileItem, StyleID::kBrowser, Vantor::Key32("file-item")},
    {StyleID::kBrowserSampleItem, StyleID::kBrowser, Vantor::Key32("sample-item")},
    {StyleID::kBrowserSndpakItem, StyleID::kBrowser, Vantor::Key32("sndpak-item")},
    {StyleID::kBrowserFooter, StyleID::kBrowser, Vantor::Key32("footer")},
    {StyleID::kBrowserFooterCycle, StyleID::kBrowserFooter, Vantor::Key32("cycle")},
    {StyleID::kBrowserFooterAudition, StyleID::kBrowserFooter, Vantor::Key32("audition")},
    {StyleID::kBrowserFooterAuditionProgress, StyleID::kBrowserFooterAudition, Vantor::Key32("progress")},
    {StyleID::kBrowserFooterVolume, StyleID::kBrowserFooter, Vantor::Key32("volume")},
    {StyleID::kBrowserFooterTab, StyleID::kBrowserFooter, Vantor::Key32("tab")},
    {StyleID::kBrowserFooterButton, StyleID::kBrowserFooter, Vantor::Key32("button")},
    {StyleID::kBrowserFooterPrev, StyleID::kBrowserFooter, Vantor::Key32("Prev")},
    {StyleID::kBrowserFooterNext, StyleID::kBrowserFooter, Vantor::Key32("Next")},
    {StyleID::kBrowserFooterOptions, StyleID::kBrowserFooter, Vantor::Key32("Options")},
    {StyleID::kBrowserSampling, StyleID::kBrowser, Vantor::Key32("Sampling")},
    {StyleID::kPresetMenu, StyleID::kFromSheet, Vantor::Key32("presetmenu")},
    {StyleID::kPresetMenuPrev, StyleID::kPresetMenu, Vantor::Key32("prev")},
    {StyleID::kPresetMenuNext, StyleID::kPresetMenu, Vantor::Key32("next")},
    {StyleID::kPresetMenuItem, StyleID::kPresetMenu, Vantor::Key32("item")},
    {StyleID::kPresetMenuEmbed, StyleID::kPresetMenu, Vantor::Key32("embed")},
    {StyleID::kPresetMenuSave, StyleID::kPresetMenu, Vantor::Key32("save")},
    {StyleID::kPresetMenuFolderBar, StyleID::kPresetMenu, Vantor::Key32("folderbar")},
    {StyleID::kPresetMenuList, StyleID::kPresetMenu, Vantor::Key32("list")},
    {StyleID::kNotifications, StyleID::kFromSheet, Vantor::Key32("Notifications")},
    {StyleID::kNotificationsItem, StyleID::kNotifications, Vantor::Key32("Item")},
    {StyleID::kSampleDisplay, StyleID::kFromSheet, Vantor::Key32("SampleDisplay")},
    {StyleID::kNimbus, StyleID::kFromSheet, Vantor::Key32("Nimbus")},
    {StyleID::kNimbusExtensions, StyleID::kNimbus, Vantor::Key32("Extensions")},
    {StyleID::kNimbusExtensionsShop, StyleID::kNimbusExtensions, Vantor::Key32("Shop")},
    {StyleID::kBrowserAssignedItemTextEdit, StyleID::kBrowserAssignedItem, Vantor::Key32("TextEdit")},
};

inline constexpr unsigned int kStyleCount = static_cast<unsigned int>(StyleID::kCount);

// The first half fails when a row is missing or extra. The literal 64 has to be changed by hand
// with the number of ids, even when enum and table agree.
static_assert(std::size(kStylePaths) == kStyleCount && kStyleCount == 64);
// Catches what the count can't, such as two rows swapped: with kMenuItem's row before kMenu's,
// index 2 would hold id 3 and the build stops.
static_assert(Plexa::InLookupOrder(kStylePaths));

}  // namespace Plexa

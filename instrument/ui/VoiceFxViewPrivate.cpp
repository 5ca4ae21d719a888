/*
 * Resolves the view's sub-styles once by child name, so that applying a style needs no lookups; a
 * name not found yields the shared null style.
 */
#include "instrument/ui/VoiceFxViewPrivate.h"

#include "framework/core/NullInstance.h"

namespace Sampler {

namespace {

using Vantor::GLX::Style;

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

Style& ChildOf(Style& style, Vantor::Key32 id) { return style.QueryChildByID(id, NullStyle()); }

}  // namespace

// Members initialise in declaration order, so slots, send, sideBar and footer must stay declared
// ahead of those looked up through them.
VoiceFxViewPrivate::CStyle::CStyle(Style& style)
    : power(ChildOf(ChildOf(style, "header"), "Power")),
      slots(ChildOf(style, "Slots")),
      slotItem(ChildOf(*slots, "Item")),
      send(ChildOf(style, "Send")),
      sendLabel(ChildOf(*send, "Label")),
      sideBar(ChildOf(style, "SideBar")),
      property(ChildOf(*sideBar, "Property")),
      control(ChildOf(style, "Control")),
      footer(ChildOf(style, "Footer")),
      enable(ChildOf(*footer, "Enable")),
      pulldown(ChildOf(*footer, "Pulldown")) {}

}  // namespace Sampler

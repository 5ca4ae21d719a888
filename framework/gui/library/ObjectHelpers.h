#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Text.h"

#include <utility>

// Free functions that widgets and the application use on any GUI object:
// keyed texts and flags, coordinates, enabling and selecting, the keyed
// style modifiers for opacity, magnification and bounds, drag support and
// small tree queries. Main thread only.

namespace Vantor::GLX {

/// The two layout flags the toolkit sets as a pair on a view: whether the
/// view may grow beyond its natural width (the first) and height (the second)
/// when the user resizes its window.
inline constexpr Key32 kResizeX{"resize-x"};
inline constexpr Key32 kResizeY{"resize-y"};

// Texts: a Text in the object's property bag under a key. Setting or
// clearing one sets or clears the state "used" and asks for a new measure;
// setting the text the object shows already does nothing.

void SetText(Object& object, WString&& text, Key32 key);
void SetText(Object& object, const WString& text, Key32 key);
/// Empties the stored text, keeping its storage; clears "used" also when
/// there is no text.
void ClearText(Object& object, Key32 key);
/// The stored string, or the null text's empty one.
const WString& GetText(const Object& object, Key32 key);
void SetTextClip(Object& object, Text::Clip clip, Key32 key);

/// Stores the flag under key (a bool in the object's property bag) and marks
/// the object for realignment, since flags steer its layout.
void SetFlag(Object& object, Key32 key, bool value);
/// The flag under key; absent when none was stored.
bool GetFlag(const Object& object, Key32 key, bool absent);

// Coordinates. Each ancestor maps a position by its scale and position.

struct AbsolutePosition {
  Point position;
  Scale scale;
};
/// The object's position and scale in its window's terms.
AbsolutePosition GetAbs(const Object& object);
/// The same relative to ancestor; to the root when it is no ancestor.
AbsolutePosition GetAbs(const Object& ancestor, const Object& object);
Rect GetAbsRect(const Object& object);
Rect GetAbsRect(const Object& ancestor, const Object& object);
/// The window's mouse position in the object's coordinates.
Point GetMousePosition(const Object& object);
/// A window offset in the object's units.
Point GetMouseDrag(const Object& object, const Point& offset);
/// Whether a drag moved further than threshold (Manhattan distance, strictly).
bool IsInitiatingDrag(const Point& offset, float threshold);

// Enabling and selecting.

/// Mouse mode 1 and no "disabled" when on; mode 0 (the children stay
/// reachable) and "disabled" when off.
Object& Enable(Object& object, bool on);
/// Enable on the object and every descendant, oldest child first.
Object& EnableBranch(Object& object, bool on);
void Select(Object& object, bool on);
/// Select on each child, neither the object nor deeper.
void SelectAll(Object& object, bool on);
void SelectBranch(Object& object, bool on);

// Keyed modifiers. Each reads the modifier under key (the null compiled
// style when there is none) and stores a new one only when the value
// changes. The null compiled style carries a render mode, so the clears
// store a modifier on an object that had none.

void SetOpacity(Object& object, Key32 key, float opacity, Detail::CStyle::Render render);
void ClearOpacity(Object& object, Key32 key);
float GetOpacity(const Object& object, Key32 key);
/// Also resets the modifier's opacity to 1.
void SetMagnification(Object& object, Key32 key, float magnification, Detail::CStyle::Render render);
void ClearMagnification(Object& object, Key32 key);
float GetMagnification(const Object& object, Key32 key);
/// Compared bit for bit, so +0 and -0 differ.
void SetBounds(Object& object, Key32 key, const Size& minimum, const Size& maximum);
void ClearBounds(Object& object, Key32 key);
std::pair<const Size&, const Size&> GetBounds(const Object& object, Key32 key);
/// False makes the modifier transparent and never drawn through a texture;
/// true clears its opacity.
void EnableDraw(Object& object, Key32 key, bool draw);

// Drag support.

/// The key of the drag type stored on the object; the zero key when none.
Key32 GetDragType(const Object& object);
/// An object whose two listeners hear the desktop's drag start and end
/// first; letting it go disconnects both.
Reference<Vantor::Object> CreateDragListener(FnOfType<void(Core::Object&)> onStart,
                                             FnOfType<void(Core::Object&)> onEnd);

namespace Detail {

/// The pixel size of each half density, by (density >> 1) & 7.
inline constexpr float kHalfPixelDensityToSize[8] = {1.0f,        1.0f / 2,  1.0f / 4,  1.0f / 6,
                                                     1.0f / 8,    1.0f / 10, 1.0f / 14, 1.0f / 16};

/// The style the object is hidden from under (Detail::Hide).
inline constexpr Key32 kHide{0x7C8656BFu};
static_assert(kHide == Key32("Hide"));

/// The first background colour the renderers of the object and its
/// ancestors report; the window's when none does.
Colour GetBackgroundColour(const Object& object);
/// Whether the mouse is over the object or one of its descendants.
bool HasMouseOver(const Object& object);
/// The oldest child whose box holds point (the object's coordinates, the
/// child's scale ignored); fallback outside the object or when none does.
Object* GetChildAtPoint(Object& object, const Point& point, Object* fallback);
/// Whether Detail::Hide stored the object's style.
bool IsHidden(const Object& object);
/// Inside or on the border of a triangle in positive order.
bool InsideTriangle(const Point& a, const Point& b, const Point& c, const Point& p);
/// Inside or on the circle of diameter rect.width at (width / 2, width / 2):
/// point is taken relative to rect's corner, whose position is not used.
bool InsideCircle(const Rect& rect, const Point& point);
float GetPixelSize(unsigned int density);

/// The flow axis of the object's parent, bit 0 of its layout byte: 0
/// horizontal, 1 vertical.
unsigned char FlowAxis(const Object& object);
/// The extent of size, or the coordinate of point, on an axis (0 x, 1 y).
inline float& OnAxis(Size& size, unsigned int axis) noexcept { return axis ? size.height : size.width; }
inline float OnAxis(const Size& size, unsigned int axis) noexcept { return axis ? size.height : size.width; }
inline float& OnAxis(Point& point, unsigned int axis) noexcept { return axis ? point.y : point.x; }
inline float OnAxis(const Point& point, unsigned int axis) noexcept { return axis ? point.y : point.x; }

/// The delegate to set on from that forwards messages of id to target and
/// on up target's ancestors, sent from from; a forwarding cycle ends with
/// false instead of recursing.
Object::Delegate CreateForwarding(Object& from, Object& target, Key32 id);
/// Offers a copy of msg, sent from source, to each ancestor of skipped in
/// turn, parent first, as it would bubble, until one takes it; whether one
/// did. What skipped keeps from its own handlers (a cover's keys, a search
/// box's) still reaches the window's shortcuts above it.
bool EmitAbove(Object& source, Core::Object& skipped, Msg& msg);

}  // namespace Detail

}  // namespace Vantor::GLX

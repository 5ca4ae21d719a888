/*
 * Turns live GUI objects into the child lists and text attributes that the property editor shows.
 * GetChildren walks an object's sibling chain, GetAttributes reads its layout, geometry and
 * compiled style and formats the values as text, and SetAttribute parses the one text that can be
 * written back. Each of them tests the node's class before casting, so a node of another kind
 * gives an empty result or no change. The style path cache is the one state kept between calls.
 */
#include "framework/ide/ObjectsInterface.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/system/DebugPrint.h"

#include <cstring>
#include <string>

namespace Vantor::IDE {

namespace {

using Detail::PropertyEditor;
using Attribute = PropertyEditor::Interface::Attribute;

// Measured at compile time, without the terminator, so the name tables below can be constants.
constexpr CStringView Text(const char* text) { return CStringView(text, static_cast<unsigned int>(std::char_traits<char>::length(text))); }

/// Float positioning by x orientation + 4 × y orientation (near, centre, far, fit).
constexpr CStringView kFloatNames[16] = {
    Text("TopLeft"),    Text("Top"),    Text("TopRight"),    Text("XFit / Top"),
    Text("Left"),       Text("Centre"), Text("Right"),       Text("XFit / Centre"),
    Text("BottomLeft"), Text("Bottom"), Text("BottomRight"), Text("XFit / Bottom"),
    Text(""),           Text(""),       Text(""),            Text("Stretch"),
};

/// Inline positioning by y orientation, without and with an x of fit.
constexpr CStringView kInlineNames[4][2] = {
    {Text("Inline / Near"), Text("Inline Flex / Near")},
    {Text("Inline / Centre"), Text("Inline Flex / Centre")},
    {Text("Inline / Far"), Text("Inline Flex / Far")},
    {Text("Inline / Fit"), Text("Inline Flex / Fit")},
};

constexpr unsigned char kFit = 3;
constexpr Key32 kClip{"Clip"};

CString Join(CString first, CStringView second) {
  first.Append(ObjectsInterface::kComma);
  first.Append(second);
  return first;
}

CString Pair(float first, float second) { return Join(ToCString(first, 2), ToCString(second, 2).GetView()); }

// Unlike ==, this tells 0 from -0 and finds a NaN equal to itself when the bits match.
bool SameBits(float a, float b) noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }

ArrayViewOfType<const unsigned char> BytesOf(CStringView text) {
  return {reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()};
}

// Copies value into the attribute's own bytes, which lets GetAttributes pass views of strings that
// die at the end of the statement.
void Add(Array<Attribute>& attributes, const char* name, CStringView value) {
  Array<unsigned char> bytes;
  bytes.Append(BytesOf(value));
  attributes.Append(Attribute(PropertyEditor::Interface::kCString, CString(Text(name)), std::move(bytes)));
}

CStringView BoolText(bool value) { return Text(Debug::kBool[value ? 1 : 0]); }

}  // namespace

// Four entries cover every value of the two positioning bits, so the lookup in GetAlignmentName
// needs no range check.
const CStringView ObjectsInterface::kAlignModes[4] = {Text("Inline"), Text("Float"), Text("Absolute"), Text("")};

Data::Dynamic& ObjectsInterface::GetNull() const { return *Vantor::Detail::NullInstance<GLX::Object>::instance; }

PropertyEditor::Interface::Children ObjectsInterface::GetChildren(Data::Dynamic& node) const {
  Children children;
  // The test is for the core class, while GetAttributes asks for GLX::Object: a node that is just
  // a core object shows children but no attributes.
  if (!node.IsA<GLX::Core::Object>()) return children;
  // The last item of the child list is the oldest child.
  for (GLX::Core::Object* child = static_cast<GLX::Core::Object&>(node).GetLast(); child; child = child->GetPrevious())
    children.Append(Reference<Data::Dynamic>(child));
  return children;
}

void ObjectsInterface::SetAttribute(Data::Dynamic& node, Type, CStringView name,
                                    ArrayViewOfType<const unsigned char> value) const {
  if (name.Empty() || Key32(name) != kClip || !node.IsA<GLX::Core::Object>()) return;
  const Array<CStringView> pieces = Explode(CStringView(reinterpret_cast<const char*>(value.GetData()), value.GetSize()), ',');
  // "true,false" clips x and not y; one piece or three leave the object unchanged.
  if (pieces.GetSize() != 2) return;
  static_cast<GLX::Core::Object&>(node).EnableClip(GLX::Detail::ParseBool(pieces[0]), GLX::Detail::ParseBool(pieces[1]));
}

// Example: 0x29 has positioning 1 (float), x 2 and y 2, so it takes entry 2 + 4 × 2 = 10,
// "BottomRight"; 0x0C is inline with x fit and y near, "Inline Flex / Near".
CStringView ObjectsInterface::GetAlignmentName(unsigned char alignFlags) {
  const unsigned char positioning = alignFlags & 3u;
  const unsigned char x = (alignFlags >> 2) & 3u;
  const unsigned char y = (alignFlags >> 4) & 3u;
  if (positioning == GLX::kPositioningFloat) return kFloatNames[x + 4 * y];
  if (positioning == GLX::kPositioningInline) return kInlineNames[y][x == kFit ? 1 : 0];
  return kAlignModes[positioning];
}

CString ObjectsInterface::ToString(const GLX::Margin& margin) {
  const CString left = ToCString(margin.left, 0);
  // The four-number form runs left, top, right, bottom. Margins of 4 on every side give "4"; 4 at
  // the sides with 8 above and below gives "4, 8".
  if (!SameBits(margin.left, margin.right) || !SameBits(margin.top, margin.bottom)) {
    CString text = Join(Join(Join(left, ToCString(margin.top, 0).GetView()), ToCString(margin.right, 0).GetView()),
                        ToCString(margin.bottom, 0).GetView());
    return text;
  }
  // Unequal as numbers, so a NaN on either side shows one number.
  if (margin.left < margin.top || margin.left > margin.top) return Join(left, ToCString(margin.top, 0).GetView());
  return left;
}

CString ObjectsInterface::ToString(const GLX::Size& size) { return Pair(size.width, size.height); }

Array<PropertyEditor::Interface::Attribute> ObjectsInterface::GetAttributes(Data::Dynamic& node) const {
  Array<Attribute> attributes;
  if (!node.IsA<GLX::Object>()) return attributes;
  GLX::Object& object = static_cast<GLX::Object&>(node);
  const GLX::Detail::CStyle::Block& style = GLX::Detail::CompiledStyleOf(object.GetStateStyle()).GetBlock();
  CString id;
  EncodeUTF8(GLX::GetText(object, Key32()).GetView(), id);
  const auto [clipX, clipY] = object.ClipEnabled();
  CString clip(BoolText(clipX));
  // A bare comma, not kComma: SetAttribute splits at the comma alone, and a space left before the
  // second word would keep it from reading as "true".
  clip.Append(',');
  clip.Append(BoolText(clipY));

  // "type" and "id" are the names PropertyEditor::kType and kID stand for in the tree's headers,
  // so they must keep this spelling.
  Add(attributes, "type", Debug::GetTypeName(object).GetView());
  Add(attributes, "id", id.GetView());
  Add(attributes, "Style", mStylePaths.Describe(object).GetView());
  Add(attributes, "Positioning", GetAlignmentName(object.GetLayoutData().align_flags));
  Add(attributes, "Axis", BoolText((object.GetLayoutData().layout_flags & GLX::kFlowY) != 0));
  Add(attributes, "Margin", ToString(style.margin).GetView());
  Add(attributes, "Padding", ToString(style.padding).GetView());
  Add(attributes, "Opacity", ToCString(style.opacity, 3).GetView());
  Add(attributes, "Position", Pair(object.GetPosition().x, object.GetPosition().y).GetView());
  Add(attributes, "Size", ToString(object.GetSize()).GetView());
  Add(attributes, "Scale", Pair(object.GetScale().x, object.GetScale().y).GetView());
  Add(attributes, "Clip", clip.GetView());
  return attributes;
}

}  // namespace Vantor::IDE

/*
 * Gives scripts the toolkit's texts, bitmaps, images, grids, float blocks and values. Small free
 * functions convert between script and toolkit forms: bytes to bool, signed to unsigned, narrow
 * text to wide. BindData then registers each type and hangs these functions on it, as
 * constructors, methods or plain functions. Its order matters, because a type has to exist before
 * an argument list, a member or a method can name it. Objects that share memory hold on to each
 * other: an image keeps its bitmap, and an array showing a block is given that block as well as
 * its floats.
 */
#include "framework/script/bindings/GUIDataVM.h"

#include "framework/core/AutoNull.h"
#include "framework/core/file/Constants.h"
#include "framework/gui/library/Grid.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/render/RetrieveBitmap.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/ObjectOf.h"
#include "framework/script/bindings/GLXVMMethod.h"

#include <algorithm>

namespace Vantor::VM::Detail {

/// A boxed colour made without a value is opaque black.
template <>
struct Ctr<ObjectOf<GLX::Colour>, true> {
  // The specialisation has to be declared before BindData first instantiates the boxed colour; C++
  // does not allow one after the general template has been used for the same type.
  static Reference<Object> Create(Context&, const Type&) {
    return Reference<Object>(new (Heap{}) ObjectOf<GLX::Colour>(GLX::kBlack));
  }
};

/// A script's grid runs along x.
template <>
struct Ctr<GLX::Grid, true> {
  // The flag is the one CreateGrid passes for an axis of 0, so a grid made without arguments
  // matches one made with 0.
  static Reference<Object> Create(Context&, const Type&) { return Reference<Object>(new (Heap{}) GLX::Grid(false)); }
};

}  // namespace Vantor::VM::Detail

namespace Vantor::GLXVM {

namespace {

using Block = ObjectOf<Array<float>>;
using VM::Detail::Bindings;
using VM::Detail::ExternalFunction;
using VM::Detail::Type;

/// The shared empty block.
Vantor::Detail::AutoNullInPlace<GLX::kLibraryKey, Block> gNullBlock(GLX::kNullRankRenderer);

/// An image that keeps its bitmap, so a script may drop the bitmap first.
class HeldImage final : public GLX::Detail::Image {
 public:
  HeldImage(System::Canvas& bitmap, System::Graphic& graphic, const GLX::Size& size)
      : Image(bitmap, graphic, size), mBitmap(&bitmap) {}

 private:
  Reference<System::Canvas> mBitmap;
};

// Any non-zero byte counts as 1, so an axis of 2 gives the same grid as an axis of 1.
Reference<GLX::Grid> CreateGrid(unsigned char axis) { return Reference<GLX::Grid>(new (Heap{}) GLX::Grid(axis != 0)); }
void SetUnit(GLX::Grid& grid, float unit, int decimals) {
  // Negative counts become 0 before the cast; without that, -1 would turn into 4294967295 digits.
  grid.SetUnit(unit, static_cast<unsigned int>(decimals < 0 ? 0 : decimals));
}

// These wrappers give the value's members and fields the form of free functions taking the object
// first, which is what Method binds.
void SetRange(GLX::Value& value, float a, float b) { value.SetRange(a, b); }
void SetOrigin(GLX::Value& value, float x) { value.SetOrigin(x); }
float GetOrigin(GLX::Value& value) { return value.origin; }
// The getters read stored fields and compute nothing, so they rely on GLX::Value keeping the
// normalised fields in step when its range, origin or value is set.
float GetNormalisedOrigin(GLX::Value& value) { return value.normalisedOrigin; }
float Get(GLX::Value& value) { return value.value; }
float GetNormalised(GLX::Value& value) { return value.normalisedValue; }

using Detail::Method;

}  // namespace

Reference<GLX::Text> CreateText(const VM::String& value) {
  Reference<GLX::Text> text(new (Heap{}) GLX::Text());
  text->SetValue(WString(value.GetText().GetView()));
  return text;
}

Reference<GLX::Text> CreateTextFromArray(VM::DynamicArray<VM::String>& lines) {
  WString joined;
  for (unsigned int i = 0; i < lines.GetSize(); ++i) {
    // The text is gathered in one wide string and handed over once after the loop, so the Text
    // object sees a single SetValue however many lines there are.
    joined.Append(lines.GetElement(i).GetText().GetView());
    // Appended after the last line too: the lines "a" and "b" give a, line end, b, line end. Each
    // character of the line end is widened alone, as joined holds wide characters.
    for (const char c : File::kEOL) joined.Append(static_cast<wchar_t>(c));
  }
  Reference<GLX::Text> text(new (Heap{}) GLX::Text());
  text->SetValue(joined);
  return text;
}

void SetValue(GLX::Text& text, const VM::String& value) { text.SetValue(WString(value.GetText().GetView())); }

// Makes a new String object on each call, owned by the returned reference.
Reference<VM::String> GetValue(GLX::Text& text) {
  return Reference<VM::String>(new (Heap{}) VM::String(text.GetValue().GetView()));
}

// Clamps while the number is still signed, so that -3 becomes 1 and not a huge unsigned density.
// Likewise 0 gives 1, 5 stays 5 and 12 gives 8.
unsigned int ClampDensity(int density) { return static_cast<unsigned int>(std::clamp(density, 1, 8)); }

// The density is clamped here, so whatever integer a script passes, the pool is asked for 1 to 8.
Reference<System::Canvas> RetrieveBitmap(const VM::String& path, int density, unsigned char antialias) {
  const WString name(path.GetText().GetView());
  return Reference<System::Canvas>(GLX::Detail::RetrieveBitmap(name, ClampDensity(density), antialias != 0));
}

// The size is converted to float because scripts see it as a GLX::Size; whole numbers stay exact
// up to 16777216.
GLX::Size GetSize(System::Canvas& bitmap) {
  const System::Size<int>& size = bitmap.GetSize();
  return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

/// The whole bitmap stretched into rectangle, as one textured quad.
Reference<GLX::Detail::Image> CreateImage(System::Canvas& bitmap, const GLX::Rect& rectangle) {
  // The source rectangle starts at 0, 0 and spans all pixels, so the picture is scaled, never
  // cropped.
  const GLX::Size whole = GetSize(bitmap);
  const GLX::Rect source{0, 0, whole.width, whole.height};
  // Takes parallel source and target rectangles; here there is one pair, hence the count of 1. A
  // 64 by 32 bitmap drawn into {10, 10, 200, 100} gives a quad at 10, 10 and an image whose size
  // is 200 by 100: the offset goes into the quad alone, not into the size.
  System::Graphic& graphic = bitmap.CreateTextures(&source, &rectangle, 1);
  return Reference<GLX::Detail::Image>(new (Heap{}) HeldImage(bitmap, graphic, {rectangle.width, rectangle.height}));
}

// The mask keeps the length within 0 to 65535 for every int, but it wraps and does not clamp:
// 65536 gives an empty block, 70000 gives 4464 numbers and -1 gives 65535. The second parameter is
// ignored.
Reference<Block> CreateBlock(int count, unsigned char) {
  return Reference<Block>(new (Heap{}) Block(static_cast<unsigned int>(count) & 0xFFFFu));
}

void SetBlockAsData(VM::DynamicArray<float>& array, Block& block) {
  // No number is copied: the array gets the address and length of the block's own storage, with
  // the block as its holder. Both are read once, here, so the view depends on the block not
  // reallocating its floats while an array shows them.
  Array<float>& floats = block.GetValue();
  array.AdoptView(block, floats.GetData(), floats.GetSize());
}

// Natives answer with a byte, so the bool is spelled out as 1 or 0.
unsigned char ValueSet(GLX::Value& value, float x) { return value.Set(x) ? 1 : 0; }
unsigned char ValueSetNormalised(GLX::Value& value, float n) { return value.SetNormalised(n) ? 1 : 0; }

void BindData(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  const Type* const strings[] = {registry.GetString()};
  // Instantiated ahead of the "opCreate" that takes lines, whose parameter is this array type.
  VM::Detail::InstantiateTemplateContainer<VM::DynamicArray<VM::String>>(environment, "Array",
                                                                         VM::Detail::ViewOf(strings));
  const Type* text = VM::Detail::Describe(VM::RegisterObjectType<GLX::Text>(registry, nameSpace, "Text", {}),
                                          "A text an object shows, of one or more lines.");
  const VM::Detail::Argument textArgument[] = {VM::Detail::Argument(text)};
  // The constructors of Text, Image, Grid and Block are all called "opCreate" in the same
  // namespace, so each one is bound with an argument list naming the type it belongs to. The two
  // for Text differ in their parameter.
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateText>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(textArgument), {"value", "A text of value."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateTextFromArray>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(textArgument), {"lines", "A text of the lines, each ended by a line end."});
  Method<&SetValue>(registry, text->nameSpace, "SetValue", {"value", "Makes value the text."});
  Method<&GetValue>(registry, text->nameSpace, "GetValue", {"", "The text as a String."});

  const Type* bitmap = VM::Detail::Describe(
      registry.RegisterObjectType(System::Canvas::kObjectType, nameSpace, "Bitmap", false, false, nullptr, {}, {}),
      "A picture of the resources, as RetrieveBitmap gives it.");
  // The bitmap type is registered without a creator function, so its null object is taken from the
  // toolkit, and stored only if that instance exists when this runs.
  if (System::Canvas* null = Vantor::Detail::NullInstance<System::Canvas>::instance)
    registry.StoreNullObject(bitmap->id, *null);
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&RetrieveBitmap>::kEntry, nameSpace, "RetrieveBitmap",
                   {"name, density, smooth",
                    "The bitmap of the resource name at a density of 1 to 8, smoothed when smooth is not 0."});
  Method<&GetSize>(registry, bitmap->nameSpace, "GetSize", {"", "The bitmap's size in pixels."});

  // Looks up the script type of GLX::Size, which the member below refers to by pointer.
  const Type* size = VM::Detail::MakeArgument<GLX::Size>(registry).type;
  Array<VM::Detail::Member> members;
  // Scripts reach "size" directly at its byte offset inside the Image object, with no getter call.
  // The offset is narrowed to a short, so the field must lie within the first 32767 bytes.
  members.Append(
      {Key32("size"), VM::Detail::Variable{size, VM::Detail::Variable::MakeWord(
                                                     VM::Detail::Variable::kMember,
                                                     static_cast<short>(GLX::Detail::Image::GetSizeOffset()), false)}});
  const Type* image = VM::Detail::Describe(
      registry.RegisterObjectType(GLX::Detail::Image::kObjectType, nameSpace, "Image", false, false,
                                  VM::Detail::Ctr<GLX::Detail::Image, true>::Create, {}, std::move(members)),
      "A bitmap made ready to draw at a size.");
  const VM::Detail::Argument imageArgument[] = {VM::Detail::Argument(image)};
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateImage>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(imageArgument),
                   {"bitmap, rect", "An image of the whole bitmap stretched into rect."});

  VM::InstantiateObjectOf<GLX::Colour>(environment);

  const Type* grid = VM::Detail::Describe(VM::RegisterObjectType<GLX::Grid>(registry, nameSpace, "Grid", {}),
                                          "The lines and labels of a grid layer.");
  const VM::Detail::Argument gridArgument[] = {VM::Detail::Argument(grid)};
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateGrid>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(gridArgument),
                   {"vertical", "A grid whose lines run down when vertical is not 0."});
  // Methods go into the type's own namespace, unlike the constructor above, which goes into the
  // shared one.
  Method<&SetUnit>(registry, grid->nameSpace, "SetUnit",
                   {"unit, decimals", "A line every unit, labelled with decimals digits after the point."});

  const Type* const floats[] = {registry.GetFloat32()};
  // "SetData" takes this array type, so it is instantiated before that binding.
  VM::Detail::InstantiateTemplateContainer<VM::DynamicArray<float>>(environment, "Array", VM::Detail::ViewOf(floats));
  const Type* block = VM::Detail::Describe(VM::RegisterObjectType<Block>(registry, nameSpace, "Block", {}),
                                           "Numbers a bar graph layer shows, shared with an Array@Float32.");
  const VM::Detail::Argument blockArgument[] = {VM::Detail::Argument(block)};
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateBlock>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(blockArgument),
                   {"count, unused", "A block of count numbers (at most 65535), all 0."});
  // Bound in nameSpace as a plain function, so a script passes the array as the first argument and
  // does not call it on the block.
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&SetBlockAsData>::kEntry, nameSpace, "SetData",
                   {"array, block", "Makes array show the block's numbers: setting one sets the other."});

  const Type* value = VM::Detail::Describe(VM::RegisterObjectType<GLX::Value>(registry, nameSpace, "Value", {}),
                                           "A number within a range, as a slider or knob shows it.");
  Method<&SetRange>(registry, value->nameSpace, "SetRange", {"minimum, maximum", "Sets the range."});
  Method<&SetOrigin>(registry, value->nameSpace, "SetOrigin", {"origin", "Sets the point the value is drawn from."});
  Method<&GetOrigin>(registry, value->nameSpace, "GetOrigin", {"", "The origin."});
  Method<&GetNormalisedOrigin>(registry, value->nameSpace, "GetNormalisedOrigin",
                               {"", "The origin within the range, 0 to 1."});
  Method<&ValueSet>(registry, value->nameSpace, "Set", {"x", "Sets the value to x; 1 when it changed."});
  Method<&Get>(registry, value->nameSpace, "Get", {"", "The value."});
  Method<&ValueSetNormalised>(registry, value->nameSpace, "SetNormalised",
                              {"v", "Sets the value to the point v (0 to 1) of the range; 1 when it changed."});
  Method<&GetNormalised>(registry, value->nameSpace, "GetNormalised", {"", "The value within the range, 0 to 1."});
}

}  // namespace Vantor::GLXVM

#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/render/Image.h"
#include "framework/script/String.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/DynamicArray.h"

// The toolkit's data objects as scripts use them: texts, bitmaps and the
// images cut from them, ruler grids, float blocks and bounded values.

namespace Vantor::GLXVM {

/// Registers in nameSpace, in order: "Text" with its two constructors,
/// "SetValue" and "GetValue"; "Bitmap" (made only by "RetrieveBitmap"),
/// "RetrieveBitmap" and "GetSize"; "Image" with its "size" member in place
/// and its constructor; the boxed "Colour" (opaque black when made
/// without a value, its byte form the 16 raw bytes); "Grid" with its constructor and "SetUnit";
/// the Float32 "Array", "Block" with its constructor and "SetData"; "Value"
/// with its eight methods. "String" arrays and "Size" must be registered before.
void BindData(VM::TBindings& environment, Key32 nameSpace);

/// A text holding a copy of value.
Reference<GLX::Text> CreateText(const VM::String& value);
/// A text of every line followed by a line feed; empty for no lines.
Reference<GLX::Text> CreateTextFromArray(VM::DynamicArray<VM::String>& lines);
void SetValue(GLX::Text& text, const VM::String& value);
Reference<VM::String> GetValue(GLX::Text& text);

/// A bitmap density a script asks for, clamped to 1..8.
unsigned int ClampDensity(int density);
/// The pool's shared bitmap of path, antialiased (mipmapped) for any non-zero byte.
Reference<System::Canvas> RetrieveBitmap(const VM::String& path, int density, unsigned char antialias);
/// The bitmap's pixel size.
GLX::Size GetSize(System::Canvas& bitmap);
/// An image of rectangle of bitmap sized as the rectangle, holding the bitmap.
Reference<GLX::Detail::Image> CreateImage(System::Canvas& bitmap, const GLX::Rect& rectangle);

/// A block of the low 16 bits of count zeros.
Reference<ObjectOf<Array<float>>> CreateBlock(int count, unsigned char);
/// The array shows the block's floats and holds the block.
void SetBlockAsData(VM::DynamicArray<float>& array, ObjectOf<Array<float>>& block);

/// 1 when the stored value changed.
unsigned char ValueSet(GLX::Value& value, float x);
unsigned char ValueSetNormalised(GLX::Value& value, float n);

}  // namespace Vantor::GLXVM

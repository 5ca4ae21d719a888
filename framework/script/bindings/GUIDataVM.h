#pragma once

#include "framework/gui/library/Text.h"
#include "framework/gui/library/Value.h"
#include "framework/script/String.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/DynamicArray.h"

// The toolkit's data objects as scripts use them: texts, ruler grids and
// bounded values.

namespace Vantor::GLXVM {

/// Registers in nameSpace, in order: "Text" with its two constructors,
/// "SetValue" and "GetValue"; the boxed "Colour" (opaque black when made
/// without a value, its byte form the 16 raw bytes); "Grid" with its constructor and "SetUnit";
/// "Value" with its eight methods."String" arrays must be registered before.
void BindData(VM::TBindings& environment, Key32 nameSpace);

/// A text holding a copy of value.
Reference<GLX::Text> CreateText(const VM::String& value);
/// A text of every line followed by a line feed; empty for no lines.
Reference<GLX::Text> CreateTextFromArray(VM::DynamicArray<VM::String>& lines);
void SetValue(GLX::Text& text, const VM::String& value);
Reference<VM::String> GetValue(GLX::Text& text);

/// 1 when the stored value changed.
unsigned char ValueSet(GLX::Value& value, float x);
unsigned char ValueSetNormalised(GLX::Value& value, float n);

}  // namespace Vantor::GLXVM

#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"

namespace Vantor::GLX {

class Object;
class Style;
class TextEdit;

namespace Detail {

using TextCallback = FnOfType<void(const Array<wchar_t>& text)>;
using CancelCallback = FnOfType<void()>;

/// Lays a single-line text field with style over target, fills it with
/// text and gives it the focus. Each change calls change with the text;
/// the end calls commit with the text shown, or cancel, once, and takes the
/// field away again.
TextEdit& BeginTextEdit(Object& target, const Style& style, WStringView text, TextCallback commit,
                        TextCallback change, CancelCallback cancel);

}  // namespace Detail

}  // namespace Vantor::GLX

#pragma once

#include "framework/core/Array.h"

// UTF-8, the form text takes where it leaves the program (file names,
// platform strings, text files). Wide strings hold one code point per unit;
// narrow strings hold the UTF-8 bytes.

namespace Vantor {

/// Appends the UTF-8 form of text to out, behind what out already holds. A
/// high surrogate followed by a low one is joined into one character; lone
/// surrogates and units that are no character (negative or above U+10FFFF)
/// are written as U+FFFD.
void EncodeUTF8(WStringView text, CString& out);

/// Replaces the content of out with the characters of the UTF-8 text. Every
/// ill-formed part (a stray or invalid byte, an overlong form, an encoded
/// surrogate, a value above U+10FFFF, a form cut short) becomes one U+FFFD and
/// decoding goes on behind it, so malformed input never hides what follows.
void DecodeUTF8(CStringView text, WString& out);

}  // namespace Vantor

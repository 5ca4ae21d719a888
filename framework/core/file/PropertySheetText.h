#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"

// How names and values are spelled in a property sheet.
//
// A quoted text holds its own quote character doubled: "say ""hi""" is the
// text say "hi", and 'it''s' the name it's. The reader's tokeniser keeps a
// pair inside the token (Tokeniser::SetDoubledQuotes) and Unquote halves it.
// Every other byte between the quotes, line breaks, "#", "//", ";" and
// braces included, stands for itself, so no text can close its quotes early
// and add entries of its own when the sheet is read back.

namespace Vantor::File::PropertySheet {

/// Whether text is not empty and every byte is a letter, digit or "_"
/// (bytes 128 to 255 are none of these): such a text is written bare.
bool IsWord(CStringView text) noexcept;

/// Whether text is a word that starts with a letter or "_", or such words
/// joined by "::" (Data::Dynamic): what a type annotation reads bare.
bool IsTypeName(CStringView text) noexcept;

/// Appends quote, text with each quote character in it doubled, and quote.
void AppendQuoted(CString& out, CStringView text, char quote);

/// The text of a quoted token with each pair of quote characters halved.
CString Unquote(CStringView text, char quote);

/// The key a reference spells: its hex digits as bytes, least significant
/// first (so $0a000000 is 10); bytes past four are ignored and missing ones
/// are zero. Text that is not hex digits gives 0.
Key32 KeyFromHex(CStringView digits);

/// Appends the eight hex digits of key's bytes, least significant first.
void AppendKeyHex(CString& out, Key32 key);

}  // namespace Vantor::File::PropertySheet

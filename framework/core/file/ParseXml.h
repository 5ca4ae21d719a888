#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

// A tolerant scanner for the XML subset of the framework: elements with
// attributes, nested to any depth, and nothing else.
//
//   input                      becomes
//   -------------------------  -------------------------------------------------
//   <name attr="v" ...>        an open element: what follows is inside it
//   <name attr="v" .../>       a leaf
//   </anything>                closes the innermost element (names not compared)
//   <?...?>                    nothing (declarations, processing instructions)
//   <!...>                     an ordinary open element named from the "!"
//   #name value LF             a leaf name with one attribute "value"
//   any other byte             nothing (text content is dropped)
//
// No quoting is honoured while looking for the end of a tag or record: the
// first ">" ends a tag, and a "#" outside a tag swallows the rest of its line.
// Names end at XML white space (space, tab, line feed, carriage return).
// Attribute values may be written in double quotes, apostrophes or bare (up
// to the next white space). A value's &amp; &lt; &gt; &quot; and &apos; are
// decoded, so the writer can escape what would end a tag or a value; any
// other "&" stands for itself.
//
// Malformed input (a tag or record whose content starts with white space, an end
// tag after the root itself was closed, an element nested deeper than
// kMaxXmlDepth) stops the scan quietly: whatever was built up to there
// stays, and the caller sees no error.

namespace Vantor::File::Detail {

/// Open elements nest at most this deep. Trees are written and destroyed by
/// recursion, so a document of nothing but start tags must not build a tree
/// that exhausts the stack.
inline constexpr unsigned int kMaxXmlDepth = 512;

/// One attribute: name and value, views valid during the factory call only.
using XmlAttribute = Tuple<CStringView, CStringView>;
using XmlAttributes = Array<XmlAttribute>;

/// Makes the object that stands for an element: called with the innermost
/// open element (at first the root), the element's name, its attributes in
/// document order and whether it may contain further elements. The result of
/// an open element becomes the parent of what follows until its end tag; a
/// leaf's result is released at once.
using XmlNodeFactory = FnOfType<Reference<Object>(const Reference<Object>& parent, CStringView name,
                                                  const XmlAttributes& attributes, bool open)>;

/// Scans bytes and reports every element to factory, with root as the
/// outermost parent. Always true: scanning stops quietly at the first error.
/// Exceptions of the factory pass through.
bool ParseXml(ArrayViewOfType<const unsigned char> bytes, const XmlNodeFactory& factory, Reference<Object> root);

/// Whether c counts as blank in XML names and values: read as a signed byte
/// it is below 0x21 (control characters, the space, every byte from 0x80).
inline bool IsXmlBlank(char c) noexcept { return static_cast<signed char>(c) < 0x21; }

}  // namespace Vantor::File::Detail

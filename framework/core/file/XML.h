#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Format.h"
#include "framework/core/file/OutStream.h"
#include "framework/core/file/ParseXml.h"
#include "framework/core/file/PropertySheetFormat.h"

// XML documents as trees of Data::Dynamic nodes, laid out as the text
// formats lay out every tree (PropertySheetFormat.h):
//
//   document               the root node, which has no tag of its own
//   element                an ordered child node of its parent's node
//   element name           the node's String "type"
//   attribute              a String under the key of its name; the name goes
//                          into the root's key map
//
// Documents are written one element per line, one tab per level, LF line
// ends, no declaration. Values are written in double quotes with & < > and "
// as references, which the reader decodes, so any value without a line feed
// reads back as written; a value with line feeds is written as its lines,
// each trimmed, joined without separator. A tag that is no XML name (empty,
// or holding spaces, quotes and the like) is written as the element "node"
// with the tag as its type attribute, which the reader takes as the tag
// again. Attributes whose names are no XML names are not written.

namespace Vantor::File {

/// Readers of the trees the XML format builds.
class XML : public Format {
  VANTOR_OBJECT_CLASS(XML, Format, "File::XML")
 public:
  /// The first child node of node, in key order, whose tag is tag, byte for
  /// byte; otherwise the null Data::Dynamic.
  static Data::Dynamic* GetChildByTag(Data::Dynamic& node, CStringView tag);
  /// node's "type" String, or the empty null String when it has none.
  static const PropertySheet::String& GetTag(Data::Dynamic& node);
};

/// The XML format. Stateless: one instance, kXML, serves every thread.
class iXmlImpl final : public XML {
  VANTOR_OBJECT_CLASS(iXmlImpl, XML, "File::iXmlImpl")
 public:
  /// The node factory of a read: makes and files one node per element.
  class Parser;

  constexpr iXmlImpl() noexcept = default;

  /// Child nodes and Strings.
  bool SupportsType(unsigned int typeIndex) const override;
  /// Removes every String, then every child node, the key map included.
  void OnReset(Data::Dynamic& target) const override;
  /// Reads a document into target, adding to what it holds (callers reset
  /// first); malformed input ends the read quietly with what was read so
  /// far. The error handler is not used; always true.
  bool OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target,
                const ErrorHandler& errors) const override;
  /// Replaces bytes with the document of source; always true.
  bool OnPack(Data::Dynamic& source, Array<unsigned char>& bytes) const override;

  /// Writes the document of source to stream in one write; always true. The
  /// key map is not written: it is rebuilt by every read, and writing it
  /// would add an element to the tree at every read and write.
  bool OnWrite(OutStream& stream, Data::Dynamic& source) const;

 private:
  /// Appends node as an element, and its child nodes inside it, at indent.
  static void Parse(Data::Dynamic& node, Data::Dynamic* keyMap, CString& indent, CString& out);
  /// Appends node's attributes: "id" first, then the named ones in
  /// descending key order.
  static void GetAttributes(Data::Dynamic& node, Data::Dynamic* keyMap, CString& out);
};

/// The XML format of the program.
extern const iXmlImpl& kXML;

}  // namespace Vantor::File

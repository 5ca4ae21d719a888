#pragma once

#include "framework/core/Encoder.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/Format.h"
#include "framework/core/file/PropertySheetInterface.h"

// "#propertysheet" text, the framework's human-readable tree of named values:
//
//   #propertysheet                  // by convention; comments are skipped
//   title: "Main Menu";             // key ":" value list ";"
//   size: 320, 0;                   // a list of plain values
//   @Font RobotoSmall:              // "@" type annotation; objects in braces
//   {
//   	path: 'fonts/roboto.ttf';
//   };
//   body: [ "one", "two" ];         // arrays in brackets
//   say: "the word ""hi""";         // a quote inside a quoted text is doubled
//
// Keys are identifiers, numbers, single-quoted names or references ($ and
// eight hex digits of the key, least significant byte first). Sheets are
// written with one tab per level and LF line ends.

namespace Vantor::File::PropertySheet {

/// The format object that reads sheets into a Data::Dynamic through its
/// builder and writes trees back through Export. Stateless and shared: a
/// read keeps its state in the call, a write in its ExportState.
class FormatImpl : public File::Format {
  VANTOR_OBJECT_CLASS(FormatImpl, File::Format, "File::PropertySheet::FormatImpl")
 public:
  /// What one write carries from node to node.
  class ExportState : public Object {
    VANTOR_OBJECT_CLASS(ExportState, Object, "File::PropertySheet::FormatImpl::ExportState")
   public:
    /// One tab per level of nesting.
    CString indent;
    /// Holds a name or value while it is quoted; each use replaces it.
    CString scratch;
    /// The node about to be written whose "id" string goes out as an entry of
    /// its own, because the name it is written under (none, in an array)
    /// does not carry it.
    const Data::Dynamic* keepId = nullptr;
  };

  bool SupportsType(unsigned int typeIndex) const override;
  /// Removes every child of every supported type from target.
  void OnReset(Data::Dynamic& target) const override;
  /// Reads the sheet in bytes into target; false, after telling errors the
  /// line and message, when the sheet is malformed or the builder refuses
  /// it. What was stored before a failure stays.
  bool OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target,
                const ErrorHandler& errors) const override;
  /// Replaces bytes with the text of source; never fails.
  bool OnPack(Data::Dynamic& source, Array<unsigned char>& bytes) const override;

  /// The builder the reader calls.
  virtual const Interface& GetBuilder() const = 0;
  /// A new state for one write.
  virtual Reference<ExportState> PrepareExport() const;
  /// Writes the entries of node at the state's indentation, each followed
  /// by an empty line; true when it wrote a value entry, which makes
  /// WriteNode take back the empty line before the closing brace.
  virtual bool Export(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder) const = 0;

  /// Writes node in braces, followed by terminator and an empty line.
  void WriteNode(Data::Dynamic& node, Data::Dynamic& keyMap, ExportState& state, Data::Encoder& encoder,
                 char terminator) const;

  /// The text a key is written as: its name from the key map, bare when it
  /// is a word and single-quoted otherwise, or "$" and its eight hex digits
  /// when the map has no name that gives back this key.
  static CStringView MakeKey(Data::Dynamic& keyMap, Key32 key, CString& scratch);

 protected:
  /// Supports Data::Dynamic and boxed bools.
  FormatImpl();

  void AddSupportedType(unsigned int typeIndex) { mSupported.Retrieve(typeIndex); }

  static void Write(Data::Encoder& encoder, CStringView text) { encoder.Write(text.GetData(), text.GetSize()); }

 private:
  Sequence<unsigned int, Vantor::Detail::Null, StandardCompare, true> mSupported;
};

}  // namespace Vantor::File::PropertySheet

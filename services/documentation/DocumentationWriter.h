#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "framework/script/TBindings.h"
#include "services/quarry/Database.h"

#include <cstdint>

// The script-API documentation writer: one record of the documentation
// database per registered type, per group of overloaded native functions and
// per named constant or native object, and a property-sheet text file of
// everything it added.
//
// A record is a property-sheet tree (its Info column holds it as text):
//
//   entry          form               records    content
//   -------------  -----------------  ---------  --------------------------------------
//   symbol         8 bytes            all        the symbol key (namespace low, name high)
//   type           text               all        "type", "function" or "define"
//   name           text               all        the symbol's own name
//   subtype        text               types      "value" or "object"
//                                     methods    "method"
//   inherits       8 bytes            objects    the registered parent class's symbol
//   constructors   function nodes     objects    one per constructor, no "rtn"
//   methods        list of 8 bytes    types      one symbol per method group
//   members        member nodes       types      "type" 8 bytes, "flags" 4 zero bytes, "name"
//   parent         8 bytes            methods    the class's symbol
//   signatures     function nodes     functions  one per overload, the object left out
//   type           8 bytes            defines    the constant's or object's type
//   description    text               described  the registered descriptions, distinct
//                                                ones of a group joined by a blank
//
//   function node: "rtn" {type: 8 bytes} when there is a result type,
//   "description" when the function has one, and "args", one node per
//   argument: "type" 8 bytes, "label" "p1", "p2" ... "p10", and "name" when
//   the function's description names it
//
// The symbol of the empty namespace is written with the key of "Core"; a
// method of class C in namespace N lives in the namespace "N::C". A
// template function is one function record named as its instance over the
// placeholders ("QueryComponents@TYPE"), without result type, an open
// parameter written as "TYPE".
//
// The database item of a record sets these fields:
//
//   field            DataType  value
//   ---------------  --------  ---------------------------------------------
//   Symbol           3         the symbol key
//   IndexFlags       0         1 listed in the browser's index, 0 not
//   Name             10        the record's name
//   Namespace        12        the namespace text's parts at "::": first,
//   SubNamespace     12          second,
//   SubSubNamespace  12          third
//   Type             12        the kind
//   Info             7         the record as property-sheet text
//   ParentSymbol     3         a method's class
//   Description      10        the record's description, when it has one

namespace Creator {

/// Documents what a binding environment offers scripts in one database,
/// adding only symbols the database does not hold yet. One writer per
/// database, kept in the database's object store; UpdateDocumentation finds
/// or makes it. Not retained by it: the database owns the writer. Caller's
/// thread, no locks.
class DocumentationWriter final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(DocumentationWriter, Vantor::Object, "Creator::DocumentationWriter")
 public:
  using Type = Vantor::VM::Detail::Type;
  using Argument = Vantor::VM::Detail::Argument;
  /// (namespace key, name key).
  using KeyPair = Vantor::Tuple<Vantor::Key32, Vantor::Key32>;
  using Nodes = Vantor::Array<Vantor::Reference<Vantor::Data::Dynamic>>;

  /// The empty tags whose run-time type indices are the ids of the script
  /// types "TYPE", "TYPE1" and "TYPE2", the stand-ins for template arguments.
  template <int N>
  struct PlaceholderType {};

  /// The subtype of a type record: index 0 without a framework object class, 1 with one.
  static constexpr Vantor::CStringView kTypes[2] = {Vantor::CStringView("value", 5), Vantor::CStringView("object", 6)};
  /// The function names of operators and built-in protocols a script writes only as symbols (a constructor, a
  /// cast, arithmetic, [], foreach, an array literal): their groups are not listed. A keyed call, opInvoke, is
  /// also called by name, and listed.
  // clang-format off
  static constexpr const char* kReservedNames[25] = {
      "opCreate", "opCast",
      "opEqual", "opInequal", "opLessThan", "opLessThanOrEqual", "opGreaterThan", "opGreaterThanOrEqual",
      "opPreInc", "opPreDec", "opPostInc", "opPostDec",
      "opAdd", "opSubtract", "opMultiply", "opDivide",
      "opAddAssign", "opSubtractAssign", "opMultiplyAssign", "opDivideAssign",
      "opGet", "opSet", "opBegin", "opNext", "opCreateArray"};
  // clang-format on

  /// The writer of database: the one in its object store, or a new one
  /// stored there, its seen set holding every Symbol of the database's table.
  static DocumentationWriter& Aquire(Quarry::Database& database);

  /// Documents every symbol of environment the database lacks (adding the
  /// placeholder types, their template instances and the method namespaces
  /// to environment), then saves the document as name's text file.
  void Update(Vantor::VM::TBindings& environment, Vantor::CStringView name);

  /// Every record this writer added, in order, and the key map "keymap".
  Vantor::Data::Dynamic& GetDocument() noexcept { return mDocument; }
  /// Whether the symbol was written by this writer or found in its database.
  bool IsSeen(std::uint64_t symbol) const { return mSeen.Search(symbol) != Seen::kNotFound; }

  /// Writes the record of type.
  void DocumentType(Vantor::VM::TBindings& environment, const Type& type, bool listed);
  /// The key pair of a method of owner: the namespace "<key's namespace>::<owner>" registered.
  KeyPair ConvertMember(Vantor::VM::TBindings& environment, KeyPair key, const Type& owner);
  /// Writes the record of a constant or a named native object.
  void DocumentDefine(Vantor::VM::TBindings& environment, KeyPair key, Vantor::CStringView name, const Type* type,
                      Vantor::CStringView description);
  /// A new record holding "symbol", "type" (kind) and "name".
  Vantor::Reference<Vantor::Data::Dynamic> MakeSymbol(KeyPair key, Vantor::CStringView kind, Vantor::CStringView name);
  /// Appends a function node to list: its arguments named and the node
  /// described as description says.
  void AddFunctionNode(Nodes& list, const Type* result, Vantor::ArrayViewOfType<const Argument> arguments,
                       const Vantor::VM::Detail::Description& description);
  /// Offers a finished record to the database; on acceptance it joins the
  /// document and its symbol is seen. A seen symbol is dropped.
  void AddSymbol(Vantor::VM::TBindings& environment, Vantor::Reference<Vantor::Data::Dynamic>&& record,
                 unsigned char listed);

  /// The symbol key of pair, its empty namespace written as "Core".
  static std::uint64_t SymbolOf(KeyPair pair) noexcept;
  /// The symbol key of a script type; 0 for none.
  static std::uint64_t SymbolOf(const Type* type) noexcept;
  /// The label of the argument at zero-based position: "p1", "p2" ... "p10" ...
  static Vantor::CString LabelOf(unsigned int position);

 private:
  using Seen = Vantor::Sequence<std::uint64_t, Vantor::Detail::Null>;
  using Kinds = Vantor::Sequence<Vantor::Key32, Vantor::CString>;
  using Reserved = Vantor::Sequence<Vantor::Key32, Vantor::Detail::Null>;

  /// The native functions of one symbol, ordered by their records.
  using Group = Vantor::Sequence<const Vantor::VM::Detail::ExternalFunction*, Vantor::Detail::Null>;
  using Groups = Vantor::Sequence<std::uint64_t, Group>;

  explicit DocumentationWriter(Quarry::Database& database);
  ~DocumentationWriter() override = default;

  // The steps of Update, in their order.
  /// Every type registered before the placeholders; listed unless an instance or an iterator.
  void DocumentTypes(Vantor::VM::TBindings& environment);
  /// "TYPE", "TYPE1" and "TYPE2" (8, 16 and 24 bytes), each template over
  /// them (1 argument: TYPE; 2 or 8: TYPE1, TYPE2), the three unlisted.
  void AddPlaceholders(Vantor::VM::TBindings& environment);
  /// The instances over the placeholders, listed; iterators are left out.
  void DocumentInstances(Vantor::VM::TBindings& environment);
  /// The native functions by symbol, a method's in its class's namespace.
  Groups GroupFunctions(Vantor::VM::TBindings& environment);
  /// The constants, then the native objects that have a name text.
  void DocumentDefines(Vantor::VM::TBindings& environment);
  /// One record per template function name, listed unless its name is reserved.
  void DocumentTemplateFunctions(Vantor::VM::TBindings& environment);
  /// The record of one function group, listed unless its name is reserved.
  void DocumentGroup(Vantor::VM::TBindings& environment, std::uint64_t key, const Group& group);

  /// The list of node under name, made empty when absent.
  template <class List>
  List& ListOf(Vantor::Data::Dynamic& node, Vantor::CStringView name);
  /// Stores symbol as the 8-byte entry name of node.
  void SetSymbol(Vantor::Data::Dynamic& node, Vantor::CStringView name, std::uint64_t symbol);
  void SetText(Vantor::Data::Dynamic& node, Vantor::CStringView name, Vantor::CStringView text);
  /// A type's description, else its template's.
  static Vantor::CStringView DescriptionOf(const Vantor::VM::TBindings& environment, const Type& type);
  /// Appends text unless it is empty or texts hold it.
  static void AddText(Vantor::Array<Vantor::CStringView>& texts, Vantor::CStringView text);
  /// The record's "description", unless text is empty.
  void SetDescription(Vantor::Data::Dynamic& record, Vantor::CStringView text);
  /// Saves the document at the caches folder's name + "-doc.txt".
  void Save(Vantor::CStringView name);

  Quarry::Database* mDatabase;
  Kinds mKinds;
  Reserved mReserved;
  Vantor::Array<Vantor::CStringView> mNamespaceParts;
  Seen mSeen;
  Vantor::Data::Dynamic mDocument;
  Vantor::Data::Dynamic* mKeyMap;
};

/// Documents environment in database (see DocumentationWriter) and writes
/// the text file of everything written to it so far: the caches folder (the
/// application's own, never a folder of the user's), name, "-doc.txt". A
/// name holding "/" or a zero byte writes no file; that and a failed save
/// are logged to Quarry::log as type 2.
void UpdateDocumentation(Vantor::VM::TBindings& environment, Vantor::CStringView name, Quarry::Database& database);

/// The text file of name: the caches folder, name, "-doc.txt"; empty when
/// name would leave the folder or there is no caches folder.
Vantor::WString GetDocumentationPath(Vantor::CStringView name);

}  // namespace Creator

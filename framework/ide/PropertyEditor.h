#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/Function.h"
#include "framework/core/History.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/gui/widgets/Split.h"

namespace Vantor::IDE::Detail {

/// The IDE's editor of keyed trees: the data nodes (each a Data::Dynamic)
/// as a collapsible tree, and the focused node's attributes as rows of key,
/// value and type. It knows nothing of the data; a back end (Interface)
/// answers every question about a node, so one editor shows XML, property
/// sheets, binary property sets and the live GUI tree alike.
///
/// Make one with Create, attach it, then hand it a back end and a root with
/// SetData; SetData again rebuilds it from scratch. The editor keeps a heap
/// root alive. Main thread only.
class PropertyEditor : public GLX::Split, public Data::History {
  VANTOR_OBJECT_CLASS(PropertyEditor, GLX::Split, "IDE::Detail::PropertyEditor")
 public:
  using GLX::Split::operator new;
  using GLX::Split::operator delete;

  class Interface;

  /// The attribute names the tree's headers show: "type" beside the node, "id" as its text.
  static constexpr CStringView kType{"type", 4};
  static constexpr CStringView kID{"id", 2};

  /// The file back ends (XML, "#propertysheet" text, binary property sets),
  /// each a process-wide object; defined by the unit that implements them.
  static Interface& kXML;
  static Interface& kPropertySheet;
  static Interface& kBinary;

  /// A new editor, unretained; the flags allow editing the nodes and the
  /// attributes (they choose the buttons shown).
  static PropertyEditor& Create(bool nodeEditing, bool attributeEditing);

  /// Shows nothing: SetData with the null back end and the null node.
  virtual void Clear() = 0;
  /// Shows the tree below root through interface, focused on the root.
  virtual void SetData(const Interface& interface, Data::Dynamic& root) = 0;
  virtual Data::Dynamic& GetData() const = 0;
  /// Moves the focus to node, brings the tree up to date at once and
  /// scrolls the node into view; true.
  virtual bool SetFocus(Data::Dynamic& node) = 0;
  virtual Data::Dynamic& GetFocus() const = 0;
  // The open state lives in the data node, not in the tree.
  virtual void Open(Data::Dynamic& node) = 0;
  virtual void Close(Data::Dynamic& node) = 0;
  virtual bool IsOpen(const Data::Dynamic& node) const = 0;
  /// The editor's layout (the attribute pane's size) as a binary property
  /// set, for hosts that keep it.
  virtual void Encode(Data::Encoder& encoder) const = 0;
  /// Restores what Encode wrote; without a size the pane keeps its own.
  virtual void Decode(Data::Decoder& decoder) = 0;

 protected:
  PropertyEditor() = default;
};

/// A back end of the editor: the contract through which it reads and
/// changes data nodes. Every base operation does nothing (or returns
/// nothing); GetNull must be supplied.
///
/// What the editor relies on:
///   - node identity is object identity: GetChildren returns the same node
///     as the same object every time, in display order; SetChildren makes
///     a node's child list exactly the given array;
///   - GetNull is the back end's null node, which means "no node";
///   - CreateListener's object calls the callback while it lives;
///   - GetAttributes lists each (type, name) once, the value bytes in the
///     type's layout;
///   - Decode restores exactly what Encode wrote of the tree below root
///     (undo is made of these two calls).
class PropertyEditor::Interface : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Interface, Vantor::Object, "IDE::Detail::PropertyEditor::Interface")
 public:
  /// The type of an attribute value; every type but kBinary and kCString is
  /// an array of native little-endian elements.
  enum Type : unsigned int {
    kUInt8 = 0,
    kUInt16 = 1,
    kUInt32 = 2,
    kUInt64 = 3,
    kFloat32 = 4,
    kBinary = 5,
    kKey32 = 6,
    /// Text bytes without terminator.
    kCString = 7,
  };
  static constexpr unsigned int kNumTypes = 8;

  /// What a listener's callback hears; the property sets' own codes.
  enum Notification : unsigned int {
    kChanged = 0,
    kReset = 1,
    kReplaced = 2,
    /// About to be encoded: nothing changed.
    kEncoding = 3,
  };

  using Attribute = Tuple<Type, Array<char>, Array<unsigned char>>;
  using Children = Array<Reference<Data::Dynamic>>;
  using Callback = FnOfType<void(Notification)>;

  /// An object that calls callback on changes of node while it lives; the null object here.
  virtual Reference<Vantor::Object> CreateListener(Data::Dynamic& node, const Callback& callback) const;
  virtual unsigned int GetFlags() const;
  virtual void GetTypes(Array<Type>& types) const;
  /// Called once by SetData before the root is shown.
  virtual void Prepare(Data::Dynamic& root) const;
  virtual Data::Dynamic& GetNull() const = 0;
  /// A new unretained node, or null when the back end makes none.
  virtual Data::Dynamic* CreateNode() const;
  virtual void SetChildren(Data::Dynamic& node, const Children& children) const;
  virtual Children GetChildren(Data::Dynamic& node) const;
  virtual void RemoveAttribute(Data::Dynamic& node, Type type, CStringView name) const;
  virtual void SetAttribute(Data::Dynamic& node, Type type, CStringView name,
                            ArrayViewOfType<const unsigned char> value) const;
  virtual Array<Attribute> GetAttributes(Data::Dynamic& node) const;
  virtual void Encode(const Data::Dynamic& root, Data::Encoder& encoder) const;
  virtual void Decode(Data::Dynamic& root, Data::Decoder& decoder) const;
};

/// One entry of kTypeNames: the short name and the name rows and dialogs show.
struct TypeName {
  CStringView shortName;
  WStringView displayName;
};

/// The names of the eight types, by value.
extern const TypeName kTypeNames[PropertyEditor::Interface::kNumTypes];

/// The back end of the empty editor: no data, its null node the null Data::Dynamic.
extern PropertyEditor::Interface& gNullInterface;

}  // namespace Vantor::IDE::Detail

#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/Tree.h"
#include "framework/ide/PropertyEditor.h"

#include <cstdint>

namespace Vantor::IDE::Detail {

/// The property editor itself (Create makes one). Its children, oldest
/// first, are the attribute pane (bar and rows, at the far end of the
/// vertical run), the tree and the toolbar.
///
/// The tree is rebuilt from the data at each update pass: level by level
/// while the tree nodes still show the children in order, the whole level
/// anew from the first mismatch. Each tree node knows its data node through
/// a WeakHandle, so a node that dies leaves an empty tree node behind, never
/// a dangling one. Only the focus and its ancestors are listened to.
class PropertyEditorImpl final : public PropertyEditor {
  VANTOR_OBJECT_CLASS(PropertyEditorImpl, PropertyEditor, "IDE::Detail::PropertyEditorImpl")
 public:
  using Type = Interface::Type;
  using Children = Interface::Children;

  /// The back ends of the file trees (PropertyEditorBackEnds.h), published as kXML, kPropertySheet and kBinary.
  class iXML;
  class iPropertySheet;
  class iBinary;

  /// Where a data node stays known without being held: a token the handle
  /// files in its current node, whose death (with the node) sets the handle
  /// back to its fallback. A handle is valid while its node is not the fallback.
  class WeakHandle final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(WeakHandle, Vantor::Object, "IDE::Detail::PropertyEditor::WeakHandle")
   public:
    class Token;

    explicit WeakHandle(Key32 key, Data::Dynamic& fallback) noexcept;
    /// Takes its token from the current node.
    ~WeakHandle() override;
    WeakHandle(const WeakHandle&) = delete;
    WeakHandle& operator=(const WeakHandle&) = delete;

    /// Points at target, with fallback for when it dies; the token moves
    /// from the current node into target (a fallback target holds none).
    void Set(Data::Dynamic& fallback, Data::Dynamic& target);
    Data::Dynamic& Get() const noexcept { return *mCurrent; }
    bool IsValid() const noexcept { return mCurrent != mFallback; }
    Key32 GetKey() const noexcept { return mKey; }
    /// The address of this handle's token in a node.
    Address TokenAddress() const noexcept;

   private:
    void RemoveToken();

    Key32 mKey;
    Data::Dynamic* mFallback;
    Data::Dynamic* mCurrent;
  };

  /// One row of the attribute list: key, value and type labels. Its tag is
  /// type << 32 | djb2(name), the key rows are recycled by.
  class Attribute final : public GLX::Object {
    VANTOR_OBJECT_CLASS(Attribute, GLX::Object, "IDE::Detail::PropertyEditor::Attribute")
   public:
    explicit Attribute(PropertyEditorImpl& editor);

    static std::uint64_t TagOf(Type type, CStringView name) noexcept {
      return static_cast<std::uint64_t>(type) << 32 | Key32(name).GetValue();
    }
    std::uint64_t GetTag() const noexcept { return mTag; }
    void SetTag(std::uint64_t tag) noexcept { mTag = tag; }
    /// The row's attribute, kept in its bag under the empty key.
    void SetAttribute(Type type, CStringView name);
    Type GetType() const;
    CStringView GetName() const;

    GLX::Label& GetKeyLabel() noexcept { return mKey; }
    GLX::Label& GetValueLabel() noexcept { return mValue; }
    GLX::Label& GetTypeLabel() noexcept { return mType; }

    /// The labels take the row style's "key", "value" and "type".
    void OnSetStyle(const GLX::Style& style) override;

   private:
    PropertyEditorImpl& mEditor;
    GLX::Label mKey;
    GLX::Label mValue;
    GLX::Label mType;
    std::uint64_t mTag = 0;
  };

  /// One undo step: the back end's encoding of the root when it opens and
  /// when it closes, appended to the editor's history as
  ///
  ///   field          width  content
  ///   -------------  -----  ------------------------------------------
  ///   before length  4      the number of bytes that follow
  ///   before         n      the root's encoding at the opening
  ///   after length   4      the number of bytes that follow
  ///   after          m      the root's encoding at the closing
  ///
  /// Every transaction appends one step, whether or not the data changed.
  class Dialog;

  class Transaction {
   public:
    explicit Transaction(PropertyEditorImpl& editor);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    PropertyEditorImpl& mEditor;
    Reference<const Interface> mInterface;
    Reference<Data::Dynamic> mRoot;
    Array<unsigned char> mBefore;
  };

  /// The editor's bag entry that holds the last copied node's encoding.
  static constexpr Key32 kCopyKey{"Copy"};

  /// The key of a tree node's handle in its bag, and the key the tree's
  /// headers show the "type" attribute under.
  static constexpr Key32 kTreeHandleKey{};
  static constexpr Key32 kTypeLabelID{"type"};
  static constexpr GLX::State kLeafState{Key32("leaf"), 0};
  /// The open flag, an ObjectOf<bool> in the data node.
  static constexpr Key32 kOpenKey{0x64593884u};
  static constexpr Key32 kRootHandleKey{0x7C8BED89u};
  static constexpr Key32 kFocusHandleKey{0x0D304625u};
  /// The events the editor raises, with the data node under GLX::Property::kNode.
  static constexpr Key32 kSelectNode{0x7401C52Bu};
  static constexpr Key32 kEditNode{0x387ED591u};
  /// The pane's size along the editor's axis, on the first Create.
  static constexpr float kPaneSize = 192.0f;

  PropertyEditorImpl(bool nodeEditing, bool attributeEditing);
  ~PropertyEditorImpl() override;

  void Clear() override;
  void SetData(const Interface& interface, Data::Dynamic& root) override;
  Data::Dynamic& GetData() const override { return mRootHandle.Get(); }
  bool SetFocus(Data::Dynamic& node) override;
  Data::Dynamic& GetFocus() const override { return mFocusHandle.Get(); }
  void Open(Data::Dynamic& node) override;
  void Close(Data::Dynamic& node) override;
  bool IsOpen(const Data::Dynamic& node) const override;
  void Encode(Data::Encoder& encoder) const override;
  void Decode(Data::Decoder& decoder) override;
  /// Decode the root from the step's encoding before, or after, its edit.
  void OnUndo(Data::Decoder& decoder) override;
  void OnRedo(Data::Decoder& decoder) override;

  /// The ancestors of node, nearest first, found from the root by identity;
  /// empty for the root and for a node the tree does not reach.
  Array<Data::Dynamic*> GetParents(Data::Dynamic& node) const;
  /// The focus change every caller shares: listeners on the new focus path,
  /// its ancestors opened, the handle moved, SelectNode raised.
  void ChangeFocus(Data::Dynamic& node);
  /// Any notification but kEncoding schedules an update.
  void OnNotification(Interface::Notification code);
  /// Brings the tree and the rows up to date with the data.
  void OnUpdate() override;
  /// Rebuilds the tree below treeNode from node's children, keeping the
  /// selection away from the focus logic.
  void RefreshBranch(Data::Dynamic& node, GLX::Tree::Node& treeNode);
  void RefreshNode(const Children& children, GLX::Tree::Node& treeNode);
  void PopulateNode(const Children& children, GLX::Tree::Node& treeNode);
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;

  // The editing commands; each changes the data through the back end only.

  /// The sibling after or before node among its parent's children; null at the end, or without a parent.
  Data::Dynamic* GetNext(Data::Dynamic& node) const;
  Data::Dynamic* GetPrev(Data::Dynamic& node) const;
  /// Removes node from its parent, the focus first moving to its next
  /// sibling, else its previous one, else the parent. Node editing only.
  void RemoveNode(Data::Dynamic& node);
  /// Moves node beside reference, a sibling, after it or before it; no step of its own.
  void Insert(Data::Dynamic& node, Data::Dynamic& reference, bool after);
  /// Moves node to the first or the last place among its siblings, one step
  /// even when it stays. Node editing only.
  void Move(Data::Dynamic& node, bool top);
  /// A new node appended to parent's children, or null when the back end makes none.
  Data::Dynamic* AddChild(Data::Dynamic& parent);
  /// A copy of node's subtree right after it.
  void DuplicateNode(Data::Dynamic& node);
  /// Copies source's attributes, then its children in order, into target.
  void Clone(Data::Dynamic& source, Data::Dynamic& target);
  /// Keeps a property-set node's encoding in the copy buffer.
  void CopyNode(Data::Dynamic& node);
  /// Replaces a property-set node's content with the copy buffer's, as one step.
  void PasteNode(Data::Dynamic& node);
  bool HasCopy() const;
  /// Removes the attributes of the selected rows, the last first, as one step.
  void RemoveSelectedProperties();
  /// The field dialogs: a new node's "type" and "id" under parent; a new
  /// property's key and value; the key and value of row index's property.
  void BeginAddNode(Data::Dynamic& parent);
  void BeginAddProperty();
  void EditProperty(unsigned int index);
  /// Selects treeNode and opens the context menu of node commands.
  void OpenNodeMenu(GLX::Tree::Node& treeNode);
  bool IsNodeEditing() const noexcept { return mNodeEditing; }
  bool IsAttributeEditing() const noexcept { return mAttributeEditing; }

  /// The data node treeNode shows, or null when it shows none (its node died).
  Data::Dynamic* GetNodeData(GLX::Tree::Node& treeNode) const;
  const Interface& GetInterface() const noexcept { return *mInterface; }
  unsigned int GetBusy() const noexcept { return mBusy; }
  GLX::Tree& GetTree() noexcept { return mTree; }
  GLX::List& GetAttributeList() const noexcept { return mValues.GetScrolled(); }
  GLX::Object& GetAttributePane() noexcept { return mPane; }
  GLX::Object& GetAttributeBar() noexcept { return mAttributeBar; }
  GLX::Object& GetAttributeView() noexcept { return mValues; }
  GLX::Button& GetButton(unsigned int index) noexcept;
  const GLX::Style& GetStyle() const noexcept { return *mStyle; }
  GLX::Button& GetRootButton() noexcept { return mRootButton; }
  unsigned int GetNumListeners() const noexcept { return mListeners.GetSize(); }

  // The value texts of the rows and the dialogs.

  /// value as text by type: decimal lists, two-decimal floats, lower-case
  /// hex, text without control bytes; "[Invalid]" when the size does not fit.
  static CString ValueToString(unsigned int type, ArrayViewOfType<const unsigned char> value, bool multiline);
  /// The 32-bit elements of value as an unsigned decimal list, whichever 32-bit type.
  static CString IntegralToString(ArrayViewOfType<const unsigned char> value, Type type);
  /// What the user typed, as the bytes of type.
  static Array<unsigned char> StringToValue(WStringView text, unsigned int type);
  /// The display name of type; its number for a value outside the table.
  static WString GetTypeLabel(unsigned int type);

 private:
  /// The handle of treeNode, made when it has none.
  WeakHandle& AquireHandle(GLX::Tree::Node& treeNode);
  void Associate(GLX::Tree::Node& treeNode, Data::Dynamic& data);
  /// Takes the handle off a tree node and lets it leave with its exit animation.
  void Retire(GLX::Tree::Node& treeNode);
  void SetHeaderTexts(GLX::Tree::Node& treeNode, Data::Dynamic& data);
  void ReleaseListeners();
  /// The editing commands' share of OnMessage; true when the message was taken.
  bool OnCommand(GLX::Object& source, GLX::Msg& msg, bool& handled);
  /// Whether object is the attribute bar or the attribute view, or inside them.
  bool IsInAttributePane(const GLX::Core::Object& object) const;
  void RebuildRows();
  /// Raises a kSelectNode or kEditNode event carrying node.
  void RaiseEvent(Key32 id, Data::Dynamic& node);
  /// The back end's null node, which stands for no node.
  Data::Dynamic& GetNull() const { return mInterface->GetNull(); }

  bool mNodeEditing;
  bool mAttributeEditing;
  Reference<GLX::StyleSheet> mSheet;
  Reference<GLX::Style> mStyle;
  Reference<GLX::Style> mNodesStyle;
  Reference<GLX::Style> mValuesStyle;
  Reference<GLX::Style> mItemStyle;
  Reference<GLX::Style> mBarStyle;
  Reference<GLX::Style> mButtonStyle;
  Reference<GLX::Style> mMenuStyle;
  Reference<const Interface> mInterface;
  Array<Reference<Vantor::Object>> mListeners;
  WeakHandle mRootHandle;
  WeakHandle mFocusHandle;
  GLX::Object mToolbar;
  GLX::Object mToolbarFiller;
  GLX::Object mAttributeBar;
  GLX::Object mAttributeBarFiller;
  GLX::Button mRootButton;
  GLX::Button mAddNodeButton;
  GLX::Button mAddChildButton;
  GLX::Button mRemoveButton;
  GLX::Button mAddButton;
  GLX::Button mRemovePropertyButton;
  GLX::Tree mTree;
  GLX::ScrollerType<GLX::List> mValues;
  GLX::Object mPane;
  unsigned int mBusy = 0;
};

}  // namespace Vantor::IDE::Detail

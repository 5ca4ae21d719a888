/*
 * Keeps a tree of the back end's nodes and a list of the focused node's attributes in step with
 * the data. SetData installs a back end and root; ChangeFocus puts listeners on the focus and its
 * ancestors, and their notifications ask for an update. OnUpdate then compares the data with what
 * is shown, reusing tree nodes and rows where they still match. Tree nodes reach their data
 * through weak handles, which fall back to a null node when the data dies. Messages from the tree
 * come back through OnMessage, which ignores selection, opening and closing while mBusy says the
 * editor itself causes them.
 */
#include "framework/ide/PropertyEditorImpl.h"

#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/TreeMessages.h"
#include "framework/ide/client/Client.h"

#include <cstring>
#include <utility>

namespace Vantor::IDE::Detail {

using GLX::Tree;
using Editor = PropertyEditorImpl;
using Interface = PropertyEditor::Interface;

namespace {

// The 17 counts the characters without the terminating zero, and has to change with the name.
constexpr WStringView kSheetName{L"vantor-styles.txt", 17};
/// The editor's layout entry: the pane's size as one float's bytes.
constexpr Key32 kSplitKey{"Split"};

GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }
Data::Dynamic& NullDynamic() noexcept { return *Vantor::Detail::NullInstance<Data::Dynamic>::instance; }

/// The child of parent with the id of name, or the null style.
GLX::Style& Child(const GLX::Style& parent, const char* name) {
  // A missing name gives the null style instead of a null pointer, so lookups can be chained
  // without a test at each step.
  return const_cast<GLX::Style&>(parent).QueryChildByID(Key32(name), NullStyle());
}

/// The IDE's sheet from the desktop's pool; the null sheet before there is a desktop.
Reference<GLX::StyleSheet> RetrieveSheet() {
  if (!GLX::Core::Desktop::Exists()) return Reference<GLX::StyleSheet>();
  return GLX::Detail::RetrieveStyleSheet(GLX::Core::desktop->GetResourcePool(), kSheetName, 1.0f,
                                         *Vantor::Detail::NullInstance<Client>::instance);
}

void Align(GLX::Object& object, GLX::Orientation first, GLX::Orientation second) {
  object.SetAlignment(GLX::kPositioningInline, first, second);
}

/// Sets the text under key only when it differs, so an unchanged row or
/// header asks for no new measure; true when it changed.
bool SetTextIfChanged(GLX::Object& object, WString&& text, Key32 key) {
  if (GLX::GetText(object, key) == text) return false;
  GLX::SetText(object, std::move(text), key);
  return true;
}

WString FromUTF8(CStringView text) {
  WString wide;
  DecodeUTF8(text, wide);
  return wide;
}

/// The value of the first kCString attribute called name, or nothing.
CStringView FindText(const Array<Interface::Attribute>& attributes, CStringView name) {
  for (const Interface::Attribute& attribute : attributes) {
    if (attribute.Get<0>() != Interface::kCString || !(attribute.Get<1>() == name)) continue;
    const Array<unsigned char>& value = attribute.Get<2>();
    // The view points into the attribute's own bytes, so the array passed in has to outlive it.
    return CStringView(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
  }
  return CStringView();
}

/// The next sibling that is not leaving; exiting nodes wait only for their animation.
Tree::Node* Live(Tree::Node* node) {
  while (node && GLX::HasExited(*node)) node = node->GetNextNode();
  return node;
}

/// Opens a tree node that is closed; opening selects it, which the busy editor ignores.
void OpenTreeNode(Tree::Node& node, bool animate) {
  if (!node.IsOpen()) node.Open(animate, false);
}

/// Closes a tree node that is open. The tree refuses to close a node that
/// is not selected, so it is selected first.
void CloseTreeNode(Tree::Node& node, bool animate) {
  if (!node.IsOpen()) return;
  if (!node.Selected()) node.Select(false);
  node.Close(animate);
}

/// Calls visit on node and every node below it, depth first, in child order.
template <class Visit>
void VisitNodes(Tree::Node& node, const Visit& visit) {
  // Reads the next sibling after the visit, so visit must not remove nodes. Exiting nodes are
  // visited too, but Retire has taken their handle and GetNodeData gives null for them.
  visit(node);
  for (Tree::Node* child = node.GetFirstNode(); child; child = child->GetNextNode()) VisitNodes(*child, visit);
}

/// Raises the busy count for its life.
class BusyScope {
 public:
  // A count rather than a flag, so that an inner scope's end does not clear an outer one.
  explicit BusyScope(unsigned int& busy) noexcept : mBusy(busy) { ++mBusy; }
  ~BusyScope() { --mBusy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  unsigned int& mBusy;
};

}  // namespace

// WeakHandle.

/// What a handle leaves in its node: when the node dies, so does the
/// token, which points the handle back at its fallback.
class Editor::WeakHandle::Token final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Token, Vantor::Object, "IDE::Detail::PropertyEditor::WeakHandle::Token")
 public:
  Token(Data::Dynamic& fallback, WeakHandle& handle) noexcept : mFallback(fallback), mHandle(handle) {}
  // Writes into the handle, so the handle has to outlive its token. That is why a handle's
  // destructor removes the token first.
  ~Token() override { mHandle.mCurrent = &mFallback; }

 private:
  Data::Dynamic& mFallback;
  WeakHandle& mHandle;
};

// mCurrent equal to mFallback means that no token is out; RemoveToken relies on this.
Editor::WeakHandle::WeakHandle(Key32 key, Data::Dynamic& fallback) noexcept
    : mKey(key), mFallback(&fallback), mCurrent(&fallback) {}

Editor::WeakHandle::~WeakHandle() { RemoveToken(); }

// The address joins the token's type with the handle's key. One node can thus carry the tokens of
// a root, a focus and a tree handle side by side, but just one for each key.
Address Editor::WeakHandle::TokenAddress() const noexcept { return Address::Of<Token>(mKey); }

void Editor::WeakHandle::RemoveToken() {
  if (mCurrent == mFallback) return;
  // Kept before mCurrent is reset, since the node is still needed to remove the token from it.
  Data::Dynamic& node = *mCurrent;
  mCurrent = mFallback;
  node.OnRemoveObject(TokenAddress());
}

void Editor::WeakHandle::Set(Data::Dynamic& fallback, Data::Dynamic& target) {
  if (&target == mCurrent && &fallback == mFallback) return;
  // Must come before mFallback changes: RemoveToken compares mCurrent with the old fallback, and
  // the dying token writes that old fallback into mCurrent. The two lines after it then set the
  // new one.
  RemoveToken();
  mFallback = &fallback;
  mCurrent = &fallback;
  if (&target == &fallback) return;
  Reference<Vantor::Object> token(new (Heap{}) Token(fallback, *this));
  // A token of another handle there dies now and points that handle back.
  target.OnStoreObject(TokenAddress(), token);
  mCurrent = &target;
}

// Attribute.

Editor::Attribute::Attribute(PropertyEditorImpl& editor)
    : mEditor(editor),
      mKey(WStringView(), GLX::Text::kClipNone),
      mValue(WStringView(), GLX::Text::kClipRight),
      mType(WStringView(), GLX::Text::kClipNone) {
  EnableMouse(false, false);
  EnableAutoFit(false, true);
  mValue.EnableAutoFit(false, true);
  Align(mKey, GLX::kOrientationNear, GLX::kOrientationFit);
  Align(mValue, GLX::kOrientationFit, GLX::kOrientationFit);
  Align(mType, GLX::kOrientationNear, GLX::kOrientationFit);
  mKey.SetParent(*this);
  mValue.SetParent(*this);
  mType.SetParent(*this);
}

void Editor::Attribute::SetAttribute(Type type, CStringView name) {
  // Type and name share the empty key without a clash, because the address of a stored value also
  // depends on its type.
  Data::Detail::Setter<Type>::Set(*this, Key32(), type);
  Data::Detail::Setter<CString>::Set(*this, Key32(), CString(name));
}

Editor::Type Editor::Attribute::GetType() const {
  return Data::Detail::Setter<Type>::Get(const_cast<Attribute&>(*this), Key32(), Interface::kCString);
}

CStringView Editor::Attribute::GetName() const {
  using Box = Data::Detail::Setter<CString>::Box;
  const Box* box = Data::Detail::Setter<CString>::Find(const_cast<Attribute&>(*this), Address::Of<Box>(Key32()));
  // The view points into the name stored on this row, so it must not be kept past the row or its
  // next SetAttribute.
  return box ? box->GetValue().GetView() : CStringView();
}

void Editor::Attribute::OnSetStyle(const GLX::Style& style) {
  GLX::Object::OnSetStyle(style);
  mKey.SetStyle(Child(style, "key"));
  mValue.SetStyle(Child(style, "value"));
  mType.SetStyle(Child(style, "type"));
}

// The editor.

Editor::PropertyEditorImpl(bool nodeEditing, bool attributeEditing)
    : mNodeEditing(nodeEditing),
      mAttributeEditing(attributeEditing),
      mSheet(RetrieveSheet()),
      mStyle(&Child(*mSheet, "PropertyEditor")),
      mNodesStyle(&Child(*mStyle, "Nodes")),
      mValuesStyle(&Child(*mStyle, "Values")),
      mItemStyle(&Child(*mValuesStyle, "item")),
      mBarStyle(&Child(*mStyle, "Bar")),
      mButtonStyle(&Child(*mBarStyle, "Button")),
      mMenuStyle(&Child(*mSheet, "Menu")),
      mInterface(&gNullInterface),
      mRootHandle(kRootHandleKey, NullDynamic()),
      mFocusHandle(kFocusHandleKey, NullDynamic()) {
  // The style pointers above are looked up in one another, starting from mSheet. Members are
  // initialized in the order of their declaration, so the header must keep each one after those it
  // is looked up in.
  SetStyle(*mStyle);
  mToolbar.SetStyle(*mBarStyle);
  mAttributeBar.SetStyle(*mBarStyle);
  mTree.SetStyle(*mNodesStyle);
  mValues.SetStyle(*mValuesStyle);
  const std::pair<GLX::Button*, const wchar_t*> captions[] = {
      {&mRootButton, L"Root"}, {&mAddNodeButton, L"Add Node"}, {&mAddChildButton, L"Add Child"},
      {&mRemoveButton, L"Remove"}, {&mAddButton, L"Add"}, {&mRemovePropertyButton, L"Remove"}};
  for (const auto& [button, caption] : captions) {
    button->SetStyle(*mButtonStyle);
    GLX::SetTextClip(*button, GLX::Text::kClipNone, Key32());
    GLX::SetText(*button, WString(caption), Key32());
  }

  GLX::SetFlag(mTree, GLX::kWantsFocus, true);
  GLX::SetFlag(mValues, GLX::kWantsFocus, true);
  mPane.SetAxis(true, false, false, false);
  GLX::Detail::EnableFocusCycle(*this);

  // The filler pushes the editing buttons to the far end of the toolbar.
  Align(mRootButton, GLX::kOrientationNear, GLX::kOrientationFit);
  mRootButton.SetParent(mToolbar);
  Align(mToolbarFiller, GLX::kOrientationFit, GLX::kOrientationFit);
  mToolbarFiller.SetParent(mToolbar);
  // With editing off the buttons get no parent and stay out of the toolbar, but they still exist,
  // so GetButton can return them.
  if (mNodeEditing) {
    for (GLX::Button* button : {&mAddNodeButton, &mAddChildButton, &mRemoveButton}) {
      Align(*button, GLX::kOrientationNear, GLX::kOrientationFit);
      button->SetParent(mToolbar);
    }
  }
  if (mAttributeEditing) {
    Align(mAttributeBarFiller, GLX::kOrientationFit, GLX::kOrientationFit);
    mAttributeBarFiller.SetParent(mAttributeBar);
    for (GLX::Button* button : {&mAddButton, &mRemovePropertyButton}) {
      Align(*button, GLX::kOrientationNear, GLX::kOrientationFit);
      button->SetParent(mAttributeBar);
    }
  }
  Align(mAttributeBar, GLX::kOrientationNear, GLX::kOrientationFit);
  mAttributeBar.SetParent(mPane);
  Align(mValues, GLX::kOrientationFit, GLX::kOrientationFit);
  mValues.SetParent(mPane);

  // Vertical, from the far end: the pane lies at the bottom, the toolbar on top.
  SetAxis(true, true, false, false);
  GLX::SetFlag(mPane, GLX::kResizeY, true);
  SetSplitSize(mPane, kPaneSize);
  Align(mPane, GLX::kOrientationNear, GLX::kOrientationFit);
  mPane.SetParent(*this);
  Align(mTree, GLX::kOrientationFit, GLX::kOrientationFit);
  mTree.SetParent(*this);
  Align(mToolbar, GLX::kOrientationNear, GLX::kOrientationFit);
  mToolbar.SetParent(*this);
}

Editor::~PropertyEditorImpl() {
  mSheet = Reference<GLX::StyleSheet>();
  // The listeners' callbacks capture this, so they go before the members they would use.
  ReleaseListeners();
  // The tree's handles go with their nodes before the data they point into.
  mTree.Clear();
}

void Editor::Clear() { SetData(gNullInterface, NullDynamic()); }

void Editor::SetData(const Interface& interface, Data::Dynamic& root) {
  // A heap root lives as long as the editor shows it.
  if (root.IsOnHeap())
    Data::Detail::Setter<Data::Dynamic>::Set(*this, Key32(), root);
  else
    OnRemoveObject(Address::Of<Data::Dynamic>(Key32()));
  // The old tree's handles fall back to the old back end's null node: none may outlive it.
  mTree.Clear();
  mInterface = &interface;
  interface.Prepare(root);
  // The root handle is set before ChangeFocus, which looks for ancestors from the root down.
  mRootHandle.Set(interface.GetNull(), root);
  Open(root);
  ChangeFocus(root);
  // Ties the tree's own root node to the data's root, so that RefreshBranch and SetFocus find a
  // tree node when the root has the focus.
  Associate(mTree.GetRoot(), root);
  Update();
}

bool Editor::SetFocus(Data::Dynamic& node) {
  ChangeFocus(node);
  // ChangeFocus marks the ancestors as open but leaves the tree to the next update. The refresh
  // comes between so that the tree node exists before it is searched for and revealed.
  GLX::Core::Object::Internal::Refresh(*this);
  // Read again rather than taken from node, since OnUpdate moves the focus to the root when node
  // is not found below it.
  Data::Dynamic& focus = GetFocus();
  VisitNodes(mTree.GetRoot(), [&](Tree::Node& treeNode) {
    if (GetNodeData(treeNode) == &focus) treeNode.Reveal(true);
  });
  return true;
}

void Editor::Open(Data::Dynamic& node) {
  if (&node == &GetNull() || &node == &NullDynamic()) return;
  // The mark sits on the data node, not the tree node, so a branch stays open when PopulateNode
  // replaces its tree nodes.
  Data::Detail::Setter<bool>::Set(node, kOpenKey, true);
}

// Closed is the absence of the mark: IsOpen reads false when there is none.
void Editor::Close(Data::Dynamic& node) { node.OnRemoveObject(Data::Detail::Setter<bool>::AddressOf(kOpenKey)); }

bool Editor::IsOpen(const Data::Dynamic& node) const {
  return Data::Detail::Setter<bool>::Get(const_cast<Data::Dynamic&>(node), kOpenKey, false);
}

void Editor::Encode(Data::Encoder& encoder) const {
  // The binary set holds byte blobs: the size goes in as its float's bytes.
  File::PropertySet set(File::ibinary);
  const float size = GetSplitSize(mPane);
  Array<unsigned char> bytes(Array<unsigned char>::ConstView(reinterpret_cast<const unsigned char*>(&size), sizeof size));
  Data::Detail::Setter<Array<unsigned char>>::Set(set, kSplitKey, bytes);
  set.Encode(encoder);
}

void Editor::Decode(Data::Decoder& decoder) {
  File::PropertySet set(File::ibinary);
  if (!set.Decode(decoder)) return;
  using Box = Data::Detail::Setter<Array<unsigned char>>::Box;
  const Box* box = Data::Detail::Setter<Array<unsigned char>>::Find(set, Address::Of<Box>(kSplitKey));
  // A missing or too short entry leaves the pane's present size alone.
  if (!box || box->GetValue().GetSize() < sizeof(float)) return;
  float size;
  // Copied rather than cast, because the byte array need not be aligned for a float.
  std::memcpy(&size, box->GetValue().GetData(), sizeof size);
  SetSplitSize(mPane, size);
}

namespace {

/// Appends the ancestors of target below from, nearest first; true when found.
bool FindParents(const Interface& interface, Data::Dynamic& from, const Data::Dynamic& target,
                 Array<Data::Dynamic*>& parents) {
  for (const Reference<Data::Dynamic>& child : interface.GetChildren(from)) {
    // The appends happen on the way back up, which gives the order. With root over A over B, a
    // search for B appends A first and then root: A, root. The target itself is not in the list.
    if (child.Get() == &target || FindParents(interface, *child, target, parents)) {
      parents.Append(&from);
      return true;
    }
  }
  return false;
}

}  // namespace

Array<Data::Dynamic*> Editor::GetParents(Data::Dynamic& node) const {
  Array<Data::Dynamic*> parents;
  Data::Dynamic& root = GetData();
  // The result is empty for the root and also for a node not found below it; callers treat the two
  // alike. A search may visit the whole tree, as nodes are not asked for their parent.
  if (&node != &root) FindParents(*mInterface, root, node, parents);
  return parents;
}

void Editor::ReleaseListeners() {
  while (mListeners.GetSize()) mListeners.Pop();
}

void Editor::ChangeFocus(Data::Dynamic& node) {
  ReleaseListeners();
  const Interface::Callback callback([this](Interface::Notification code) { OnNotification(code); });
  // Ancestors are listened to as well, because a change in one of their child lists can move or
  // remove the focus. Opening them makes the path to the focus visible at the next update.
  for (Data::Dynamic* parent : GetParents(node)) {
    mListeners.Append(mInterface->CreateListener(*parent, callback));
    Open(*parent);
  }
  // The null node gets no listener, but it can still be the focus.
  if (&node != &GetNull()) mListeners.Append(mInterface->CreateListener(node, callback));
  mFocusHandle.Set(GetNull(), node);
  Update();
  RaiseEvent(kSelectNode, node);
}

void Editor::OnNotification(Interface::Notification code) {
  if (code != Interface::kEncoding) Update();
}

void Editor::RaiseEvent(Key32 id, Data::Dynamic& node) {
  Data::Dynamic properties;
  Data::Detail::Setter<Data::Dynamic>::Set(properties, GLX::Property::kNode, node);
  GLX::Event::Emit(*this, id, std::move(properties));
}

void Editor::OnUpdate() {
  if (GetParents(GetFocus()).Empty()) ChangeFocus(GetData());
  // The focus is settled before this, because the tree's selection and the rows both read it.
  RefreshBranch(GetData(), mTree.GetRoot());
  RebuildRows();
  mTree.Accommodate();
}

void Editor::RebuildRows() {
  GLX::List& list = GetAttributeList();
  Array<Reference<Attribute>> rows;
  // Collected from last to first and searched below from the end, so rows in unchanged order match
  // at the first try. Rows A, B, C are held as C, B, A, and attribute A finds its row at index 2.
  // Exited rows are left to their animation.
  for (GLX::Core::Object* child = list.GetLast(); child; child = child->GetPrevious())
    if (child->IsA<Attribute>() && !GLX::HasExited(static_cast<Attribute&>(*child)))
      rows.Append(Reference<Attribute>(static_cast<Attribute*>(child)));

  for (const Interface::Attribute& attribute : mInterface->GetAttributes(GetFocus())) {
    const Type type = attribute.Get<0>();
    const CStringView name = attribute.Get<1>().GetView();
    // Made from type and name together, so a new value keeps the row, while a new type or name
    // needs another.
    const std::uint64_t tag = Attribute::TagOf(type, name);
    Reference<Attribute> row;
    for (unsigned int i = rows.GetSize(); i-- > 0;) {
      if (rows[i]->GetTag() != tag) continue;
      row = rows[i];
      rows.Remove(i);
      row->Update();
      break;
    }
    if (!row.Get()) {
      row = new (Heap{}) Attribute(*this);
      row->SetStyle(*mItemStyle);
      row->SetTag(tag);
    }
    row->SetAttribute(type, name);
    SetTextIfChanged(row->GetKeyLabel(), FromUTF8(name), Key32());
    SetTextIfChanged(row->GetValueLabel(), FromUTF8(ValueToString(type, attribute.Get<2>().GetView(), false)), Key32());
    SetTextIfChanged(row->GetTypeLabel(), GetTypeLabel(type), Key32());
    Align(*row, GLX::kOrientationNear, GLX::kOrientationFit);
    row->SetParent(list);
  }
  // What is left had no matching attribute, so its property is gone from the focus.
  for (unsigned int i = rows.GetSize(); i-- > 0;) rows[i]->Detach();
}

void Editor::RefreshBranch(Data::Dynamic& node, Tree::Node& treeNode) {
  // Clearing and restoring the selection below makes the tree send messages. The busy count keeps
  // OnMessage from taking them for the user's and changing the focus.
  BusyScope busy(mBusy);
  mTree.SelectNone();
  RefreshNode(mInterface->GetChildren(node), treeNode);
  Data::Dynamic& focus = GetFocus();
  VisitNodes(treeNode, [&](Tree::Node& visited) {
    if (GetNodeData(visited) == &focus) visited.Select(false);
  });
}

// Walks data and tree nodes side by side and rebuilds the level at the first mismatch. With A, B,
// C shown, the children A, B keep both and retire C; A, X, C or A, B, C, D lead to PopulateNode,
// which starts the level afresh. The caller must hold the busy count.
void Editor::RefreshNode(const Children& children, Tree::Node& treeNode) {
  Tree::Node* shown = Live(treeNode.GetFirstNode());
  for (const Reference<Data::Dynamic>& child : children) {
    if (!shown || GetNodeData(*shown) != child.Get()) {
      PopulateNode(children, treeNode);
      return;
    }
    SetHeaderTexts(*shown, *child);
    const Children grandchildren = mInterface->GetChildren(*child);
    if (grandchildren.GetSize()) {
      shown->ClearState(kLeafState.key);
      if (IsOpen(*child)) {
        // Filled before it opens, so that it opens with its content in place. A closed node's
        // children are not refreshed here; opening it does that.
        RefreshNode(grandchildren, *shown);
        OpenTreeNode(*shown, true);
      } else {
        CloseTreeNode(*shown, false);
      }
    } else {
      shown->SetState(kLeafState);
      if (shown->IsOpen()) {
        for (Tree::Node* leaving = Live(shown->GetFirstNode()); leaving; leaving = Live(leaving->GetNextNode()))
          Retire(*leaving);
        CloseTreeNode(*shown, true);
      }
      // Drops the open mark with the last child, so the node starts closed if it gains children
      // later.
      Close(*child);
    }
    shown = Live(shown->GetNextNode());
  }
  while (shown) {
    Tree::Node* next = Live(shown->GetNextNode());
    Retire(*shown);
    shown = next;
  }
}

void Editor::PopulateNode(const Children& children, Tree::Node& treeNode) {
  treeNode.Clear();
  for (const Reference<Data::Dynamic>& child : children) {
    if (child.Get() == &NullDynamic()) continue;
    Tree::Node& shown = treeNode.AddNode();
    // The whole level is made anew even if one child changed, so the new nodes appear at once
    // instead of animating in.
    GLX::SkipEnter(shown, GLX::kEnterFade | GLX::kEnterSize);
    Associate(shown, *child);
    SetHeaderTexts(shown, *child);
    const Children grandchildren = mInterface->GetChildren(*child);
    if (grandchildren.Empty()) {
      shown.SetState(kLeafState);
    } else if (IsOpen(*child)) {
      // A fresh tree node has no children, so this call comes back to PopulateNode one level down,
      // and so on through the open branches. A closed branch stays empty until it is opened.
      RefreshNode(grandchildren, shown);
      OpenTreeNode(shown, false);
    }
  }
}

Editor::WeakHandle& Editor::AquireHandle(Tree::Node& treeNode) {
  if (WeakHandle* handle = Data::Detail::Setter<WeakHandle>::Get(treeNode, kTreeHandleKey)) return *handle;
  // Made once per tree node and kept there. Until Associate sets it, it points at the back end's
  // null node.
  WeakHandle* handle = new (Heap{}) WeakHandle(kTreeHandleKey, GetNull());
  Data::Detail::Setter<WeakHandle>::Set(treeNode, kTreeHandleKey, *handle);
  return *handle;
}

void Editor::Associate(Tree::Node& treeNode, Data::Dynamic& data) { AquireHandle(treeNode).Set(GetNull(), data); }

Data::Dynamic* Editor::GetNodeData(Tree::Node& treeNode) const {
  const WeakHandle* handle = Data::Detail::Setter<WeakHandle>::Get(treeNode, kTreeHandleKey);
  // Null covers a tree node without a handle, as after Retire, and one whose handle is no longer
  // valid.
  return handle && handle->IsValid() ? &handle->Get() : nullptr;
}

void Editor::Retire(Tree::Node& treeNode) {
  // The handle goes first: the node stays in the tree during its exit animation and must not be
  // found as the data's node meanwhile.
  treeNode.OnRemoveObject(Data::Detail::Setter<WeakHandle>::AddressOf(kTreeHandleKey));
  GLX::Exit(treeNode, true);
}

void Editor::SetHeaderTexts(Tree::Node& treeNode, Data::Dynamic& data) {
  // Held in a local because the views from FindText point into it.
  const Array<Interface::Attribute> attributes = mInterface->GetAttributes(data);
  GLX::Label& header = treeNode.GetHeader();
  const bool type = SetTextIfChanged(header, FromUTF8(FindText(attributes, kType)), kTypeLabelID);
  // Both results are stored before they are combined; calling the two inside the || would skip the
  // second text whenever the first had changed.
  const bool id = SetTextIfChanged(header, FromUTF8(FindText(attributes, kID)), Key32());
  if (type || id) header.Accommodate();
}

bool Editor::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (&source == &mRootButton && (GLX::IsClick(msg) & 3) == 1) {
    ChangeFocus(GetData());
    return true;
  }
  bool handled = false;
  // Commands come first; when one is recognized, its handled value is the answer and the tree
  // handling below is skipped.
  if (OnCommand(source, msg, handled)) return handled;
  if (&source != &mTree) return PropertyEditor::OnMessage(source, msg);
  const Key32 id = msg.GetID();
  if (id != GLX::MsgID::kNodeSelect && id != GLX::MsgID::kNodeDeselect && id != GLX::MsgID::kNodeOpen &&
      id != GLX::MsgID::kNodeClose)
    return PropertyEditor::OnMessage(source, msg);
  // The editor's own selection changes while it rebuilds the tree.
  if (mBusy) return true;
  Tree::Node* treeNode = Data::Detail::Setter<Tree::Node>::Get(msg, GLX::Property::kNode);
  Data::Dynamic* data = treeNode ? GetNodeData(*treeNode) : nullptr;
  if (id == GLX::MsgID::kNodeSelect) {
    if (data) ChangeFocus(*data);
  } else if (id == GLX::MsgID::kNodeDeselect) {
    // Losing the selection sends the focus to the root, but a deselected node that is not the
    // focus changes nothing.
    if (data == &GetFocus()) ChangeFocus(GetData());
  } else if (id == GLX::MsgID::kNodeOpen) {
    // A node without children may not open: SetAllow(false) refuses it, and no mark, event or
    // refresh follows.
    const bool opens = data && mInterface->GetChildren(*data).GetSize() != 0;
    GLX::NodeOpenMsg::Dispatch(source, msg, [opens](GLX::Object&, GLX::NodeOpenMsg& request) {
      request.SetAllow(opens);
      return true;
    });
    if (opens) {
      Open(*data);
      RaiseEvent(kEditNode, *data);
      // The tree node may still be empty, since closed branches are not filled in advance. opens
      // implies data, which implies treeNode, so both can be dereferenced.
      RefreshBranch(*data, *treeNode);
    }
  } else if (data) {
    // Without this the next update would find the mark and open the node again.
    Close(*data);
    RaiseEvent(kEditNode, *data);
  }
  return true;
}

}  // namespace Vantor::IDE::Detail

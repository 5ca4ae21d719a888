/*
 * Turns clicks, keys and requests from the tree and the list into changes of the back end's data.
 * OnCommand picks the operation; Insert, AddChild and RemoveNode read a parent's child list, alter
 * a copy and hand it back with SetChildren. A Transaction encodes the root when it is made and
 * again when it ends, so an operation's changes have to fall inside its scope. Insert, AddChild
 * and Clone open none themselves, which lets a caller join several of them in one undo step.
 */
#include "framework/core/Flags.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/AbstractList.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/TreeMessages.h"
#include "framework/ide/PropertyEditorImpl.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"

#include <cstdint>

// The editing half of the property editor: the commands the buttons, keys,
// the context menu and the tree's and list's requests give, each made of
// back-end calls inside one Transaction, which records the root's encoding
// before and after as one undo step.
//
//   trigger                                 operation
//   --------------------------------------  -----------------------------------------
//   "Add Node"                              add a sibling of the focus (dialog)
//   "Add Child"                             add a child of the focus (dialog)
//   "Remove" (toolbar), tree delete         RemoveNode
//   "Add" (attribute bar)                   add a property (dialog)
//   "Remove" (attribute bar), list delete   RemoveSelectedProperties
//   plus key                                add a property from the attribute pane,
//                                           a sibling node elsewhere; never handled
//   Command+Z, Command+Y                    undo, redo
//   tree move                               Insert beside the sibling, one step
//   list activation                         edit that row's property (dialog)
//   right click on a tree node              select it, open the context menu

namespace Vantor::IDE::Detail {

using GLX::Tree;
using Editor = PropertyEditorImpl;
using Interface = PropertyEditor::Interface;

namespace {

using CopyBox = Data::Detail::Setter<Array<unsigned char>>::Box;

/// The index of node among children, or the size when it is not there.
unsigned int IndexOf(const Interface::Children& children, const Data::Dynamic& node) {
  // Compares addresses, not contents, so two equal nodes stay distinct.
  for (unsigned int i = 0; i < children.GetSize(); ++i)
    if (children[i].Get() == &node) return i;
  return children.GetSize();
}

Array<unsigned char> EncodeRoot(const Interface& interface, const Data::Dynamic& root) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  interface.Encode(root, encoder);
  return bytes;
}

/// One part of an undo record: its length, then its bytes; empty when damaged.
ArrayViewOfType<const unsigned char> ReadPart(Data::Decoder& decoder) {
  std::uint32_t length = 0;
  if (!decoder.Read(&length, sizeof length)) return {};
  // A null from Take becomes an empty view. The view copies nothing, so the record has to outlive
  // it.
  const unsigned char* bytes = decoder.Take(length);
  return bytes ? ArrayViewOfType<const unsigned char>(bytes, length) : ArrayViewOfType<const unsigned char>();
}

bool CommandHeld(const GLX::Msg& msg) {
  using Modifiers = Flags<std::uint8_t>;
  // The modifiers sent with the message win, because the keys may have changed by the time it is
  // handled; without them the present key state decides.
  const auto* box = Data::Detail::Setter<Modifiers>::Find(const_cast<GLX::Msg&>(msg),
                                                          Data::Detail::Setter<Modifiers>::AddressOf(GLX::Property::kModifiers));
  const unsigned char bits = box ? box->GetValue().GetBits() : System::GetModifierKeys();
  return (bits & System::kModifierCommand) != 0;
}

bool IsInside(const GLX::Core::Object& object, const GLX::Core::Object& ancestor) {
  // Climbs the parents, counting object as inside itself, so a bar or list matches its own
  // messages too. The climb ends at the null object or at an object that is its own parent, which
  // would otherwise loop forever.
  for (const GLX::Core::Object* at = &object; !GLX::Core::IsNull(*at); at = &at->GetParent()) {
    if (at == &ancestor) return true;
    if (&at->GetParent() == at) break;
  }
  return false;
}

}  // namespace

// Transaction.

Editor::Transaction::Transaction(PropertyEditorImpl& editor)
    : mEditor(editor),
      mInterface(&editor.GetInterface()),
      mRoot(&editor.GetData()),
      mBefore(EncodeRoot(*mInterface, *mRoot)) {}

Editor::Transaction::~Transaction() {
  // Runs on early returns as well. The state before goes in first and the state after second, an
  // order OnUndo and OnRedo depend on. Both are encoded from the back end and root taken in the
  // constructor, so a record does not mix two documents.
  const Array<unsigned char> after = EncodeRoot(*mInterface, *mRoot);
  Array<unsigned char> record;
  Data::Encoder encoder(record);
  Data::Encode(encoder, mBefore.GetView());
  Data::Encode(encoder, after.GetView());
  mEditor.Append(std::move(record));
  mRoot = Reference<Data::Dynamic>();
  mEditor.Update();
}

void Editor::OnUndo(Data::Decoder& decoder) {
  // Takes just the first part. Of a record with 3 bytes before and 5 after, undo decodes the 3 and
  // leaves the 5 unread.
  Data::Decoder before(ReadPart(decoder));
  mInterface->Decode(GetData(), before);
}

void Editor::OnRedo(Data::Decoder& decoder) {
  // Called for its effect alone: it moves the decoder past the state before the edit.
  ReadPart(decoder);
  Data::Decoder after(ReadPart(decoder));
  mInterface->Decode(GetData(), after);
}

// Operations.

Data::Dynamic* Editor::GetNext(Data::Dynamic& node) const {
  const Array<Data::Dynamic*> parents = GetParents(node);
  // Empty for the root and for a node not found under it. Otherwise the nearest ancestor comes
  // first, so parents[0] is the direct parent.
  if (parents.Empty()) return nullptr;
  const Children siblings = mInterface->GetChildren(*parents[0]);
  const unsigned int index = IndexOf(siblings, node);
  return index + 1 < siblings.GetSize() ? siblings[index + 1].Get() : nullptr;
}

Data::Dynamic* Editor::GetPrev(Data::Dynamic& node) const {
  const Array<Data::Dynamic*> parents = GetParents(node);
  if (parents.Empty()) return nullptr;
  const Children siblings = mInterface->GetChildren(*parents[0]);
  const unsigned int index = IndexOf(siblings, node);
  // An index equal to the size means not found; without the second test, index - 1 would then name
  // the last sibling.
  return index > 0 && index < siblings.GetSize() ? siblings[index - 1].Get() : nullptr;
}

void Editor::RemoveNode(Data::Dynamic& node) {
  if (!mNodeEditing) return;
  const Array<Data::Dynamic*> parents = GetParents(node);
  if (parents.Empty()) return;
  Data::Dynamic& parent = *parents[0];
  // Held: the back end may let it go with its parent's list.
  const Reference<Data::Dynamic> held(&node);
  Transaction transaction(*this);
  // The new focus is chosen while node still has its siblings: of A, B, C, removing B picks C,
  // removing C picks B, and removing an only child picks the parent. ChangeFocus comes before the
  // removal, so the listeners and the focus handle leave the node while it is still in the data.
  Data::Dynamic* next = GetNext(node);
  if (!next) next = GetPrev(node);
  ChangeFocus(next ? *next : parent);
  Children children = mInterface->GetChildren(parent);
  children.Remove(IndexOf(children, node));
  mInterface->SetChildren(parent, children);
}

// Both nodes must have the same parent. The list is a copy until SetChildren, so the early returns
// leave the data as it was.
void Editor::Insert(Data::Dynamic& node, Data::Dynamic& reference, bool after) {
  const Array<Data::Dynamic*> parents = GetParents(node);
  if (parents.Empty()) return;
  Data::Dynamic& parent = *parents[0];
  Children children = mInterface->GetChildren(parent);
  const unsigned int from = IndexOf(children, node);
  if (from == children.GetSize()) return;
  const Reference<Data::Dynamic> moved = children[from];
  children.Remove(from);
  // Looked up after the removal, which shifts what follows node. Moving A behind C in A, B, C, D
  // leaves B, C, D with C at 1, and A goes in at 2: B, C, A, D. If node is its own reference, it
  // is no longer found and nothing is stored.
  const unsigned int at = IndexOf(children, reference);
  if (at == children.GetSize()) return;
  children.Insert(at + (after ? 1 : 0), moved);
  mInterface->SetChildren(parent, children);
}

void Editor::Move(Data::Dynamic& node, bool top) {
  if (!mNodeEditing || GetParents(node).Empty()) return;
  Transaction transaction(*this);
  // Steps from sibling to sibling until there is no further one, then puts node before the first
  // or after the last. A node already at that end stays put.
  Data::Dynamic* end = &node;
  for (Data::Dynamic* step = top ? GetPrev(*end) : GetNext(*end); step; step = top ? GetPrev(*end) : GetNext(*end))
    end = step;
  if (end != &node) Insert(node, *end, !top);
}

Data::Dynamic* Editor::AddChild(Data::Dynamic& parent) {
  Data::Dynamic* made = mInterface->CreateNode();
  if (!made) return nullptr;
  // Owns the new node until the list that contains it has been handed over. The pointer returned
  // passes no ownership to the caller.
  const Reference<Data::Dynamic> held(made);
  Children children = mInterface->GetChildren(parent);
  children.Append(held);
  mInterface->SetChildren(parent, children);
  return made;
}

void Editor::DuplicateNode(Data::Dynamic& node) {
  Transaction transaction(*this);
  const Array<Data::Dynamic*> parents = GetParents(node);
  if (parents.Empty()) return;
  // AddChild puts the copy last, Insert moves it right behind node, and Clone then fills it, so a
  // duplicate of A in A, B, C ends up between A and B.
  Data::Dynamic* copy = AddChild(*parents[0]);
  if (!copy) return;
  Insert(*copy, node, true);
  Clone(node, *copy);
}

void Editor::Clone(Data::Dynamic& source, Data::Dynamic& target) {
  // Copies through the back end's calls, so it is not limited to property sets as CopyNode is.
  // Where CreateNode gives null, that child and what lies below it are left out.
  for (const Interface::Attribute& attribute : mInterface->GetAttributes(source))
    mInterface->SetAttribute(target, attribute.Get<0>(), attribute.Get<1>().GetView(), attribute.Get<2>().GetView());
  for (const Reference<Data::Dynamic>& child : mInterface->GetChildren(source))
    if (Data::Dynamic* copy = AddChild(target)) Clone(*child, *copy);
}

void Editor::CopyNode(Data::Dynamic& node) {
  if (!node.IsA<File::PropertySet>()) return;
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  static_cast<File::PropertySet&>(node).Encode(encoder);
  // The bytes are kept on the editor, not in the node, so a later paste does not need the source
  // node.
  Data::Detail::Setter<Array<unsigned char>>::Set(*this, kCopyKey, bytes);
}

bool Editor::HasCopy() const {
  return Data::Detail::Setter<Array<unsigned char>>::Find(const_cast<Editor&>(*this), Address::Of<CopyBox>(kCopyKey)) != nullptr;
}

void Editor::PasteNode(Data::Dynamic& node) {
  const CopyBox* box = Data::Detail::Setter<Array<unsigned char>>::Find(*this, Address::Of<CopyBox>(kCopyKey));
  if (!box || box->GetValue().Empty() || !node.IsA<File::PropertySet>()) return;
  // The buffer's bytes are copied: the paste may run while another copy replaces them.
  const Array<unsigned char> bytes = box->GetValue();
  // One step like every edit, so that undo brings the old content back.
  Transaction transaction(*this);
  Data::Decoder decoder(bytes.GetView());
  static_cast<File::PropertySet&>(node).Decode(decoder);
}

void Editor::RemoveSelectedProperties() {
  if (!mAttributeEditing) return;
  Transaction transaction(*this);
  GLX::List& list = GetAttributeList();
  GLX::AbstractList::Selection selection;
  list.OnGetSelection(selection);
  // The property leaves the data at once, while its row stays for the exit animation. RebuildRows
  // passes over exited rows, so it will not reuse this one if a property of the same type and name
  // comes back meanwhile.
  for (unsigned int i = selection.GetSize(); i-- > 0;) {
    GLX::Object* item = list.GetItem(selection[i].key);
    if (!item || !item->IsA<Attribute>()) continue;
    Attribute& row = static_cast<Attribute&>(*item);
    mInterface->RemoveAttribute(GetFocus(), row.GetType(), row.GetName());
    GLX::SkipEnter(row, GLX::kEnterFade | GLX::kEnterSize);
    GLX::Exit(row, true);
  }
}

void Editor::OpenNodeMenu(Tree::Node& treeNode) {
  // Selecting makes the tree send its select message, by which OnMessage moves the focus to this
  // node, where the menu's commands look for it.
  treeNode.Select(false);
  GLX::ContextMenu& menu = GLX::OpenContextMenu(*mMenuStyle);
  // Each item acts on the focus when it is chosen, while the editor lives.
  using Weak = Vantor::Detail::WeakReference<GLX::Core::Object>;
  const Weak editor(static_cast<GLX::Core::Object*>(this));
  const auto bind = [editor](void (*command)(Editor& editor, Data::Dynamic& focus)) {
    return FnOfType<void()>([editor, command] {
      GLX::Core::Object& target = *editor.Get();
      if (GLX::Core::IsNull(target)) return;
      Editor& self = static_cast<Editor&>(target);
      command(self, self.GetFocus());
    });
  };
  const auto add = [&](const wchar_t* text, void (*command)(Editor&, Data::Dynamic&)) -> GLX::Object& {
    GLX::Object& item = menu.AddItem(WStringView(text), GLX::Text::kClipNone);
    GLX::SetEventHandlerVoid(item, GLX::MsgID::kMouseDown, bind(command));
    return item;
  };
  add(L"Send Top", [](Editor& self, Data::Dynamic& focus) { self.Move(focus, true); });
  add(L"Send Bottom", [](Editor& self, Data::Dynamic& focus) { self.Move(focus, false); });
  menu.AddSeparator();
  add(L"Duplicate", [](Editor& self, Data::Dynamic& focus) { self.DuplicateNode(focus); });
  add(L"Copy", [](Editor& self, Data::Dynamic& focus) { self.CopyNode(focus); });
  GLX::Enable(add(L"Paste", [](Editor& self, Data::Dynamic& focus) { self.PasteNode(focus); }), HasCopy());
  menu.AddSeparator();
  add(L"Remove", [](Editor& self, Data::Dynamic& focus) { self.RemoveNode(focus); });
}

GLX::Button& Editor::GetButton(unsigned int index) noexcept {
  GLX::Button* const buttons[] = {&mRootButton, &mAddNodeButton, &mAddChildButton,
                                  &mRemoveButton, &mAddButton, &mRemovePropertyButton};
  // An index of 6 or more gives the Root button, so the reference is valid for any index.
  return *buttons[index < 6 ? index : 0];
}

bool Editor::IsInAttributePane(const GLX::Core::Object& object) const {
  return IsInside(object, mAttributeBar) || IsInside(object, mValues);
}

bool Editor::OnCommand(GLX::Object& source, GLX::Msg& msg, bool& handled) {
  // Two answers: the return value says whether the message was dealt with here, and handled is
  // what OnMessage then returns for it. They differ for the plus key, which is dealt with but
  // reported as not handled. After a false return OnMessage does not read handled.
  handled = true;
  const unsigned char click = GLX::IsClick(msg);
  if (click == 1) {
    if (&source == &mAddNodeButton) {
      // A sibling is a child of the focus's parent. The root has no parent, so nothing happens
      // there.
      const Array<Data::Dynamic*> parents = GetParents(GetFocus());
      if (!parents.Empty()) BeginAddNode(*parents[0]);
      return true;
    }
    if (&source == &mAddChildButton) return BeginAddNode(GetFocus()), true;
    if (&source == &mRemoveButton) return RemoveNode(GetFocus()), true;
    if (&source == &mAddButton) return BeginAddProperty(), true;
    if (&source == &mRemovePropertyButton) return RemoveSelectedProperties(), true;
  }
  if ((click & 2) != 0 && IsInside(source, mTree) && source.GetParent().IsA<Tree::Node>()) {
    OpenNodeMenu(static_cast<Tree::Node&>(source.GetParent()));
    return true;
  }
  const System::KeyCode key = GLX::IsKey(msg, GLX::MsgID::kKeyDown);
  if (key == System::kKeyPlus) {
    if (IsInAttributePane(source)) {
      BeginAddProperty();
    } else {
      const Array<Data::Dynamic*> parents = GetParents(GetFocus());
      if (!parents.Empty()) BeginAddNode(*parents[0]);
    }
    // Spent: the key goes no further, though the message is not taken.
    Data::Detail::Setter<System::KeyCode>::Set(msg, GLX::Property::kKeycode, System::KeyCode{});
    handled = false;
    return true;
  }
  if ((key == System::kKeyZ || key == System::kKeyY) && CommandHeld(msg)) {
    if (key == System::kKeyZ)
      Undo();
    else
      Redo();
    return true;
  }
  if (&source == &mTree && msg.GetID() == GLX::MsgID::kNodeRequestInsert) {
    GLX::NodeRequestInsertMsg::Dispatch(source, msg, [this](GLX::Object&, GLX::NodeRequestInsertMsg& request) {
      // With node editing off the request is still consumed, but nothing moves.
      if (!mNodeEditing) return true;
      Transaction transaction(*this);
      Data::Dynamic* node = GetNodeData(request.GetNode());
      Data::Dynamic* reference = GetNodeData(request.GetSource());
      if (node && reference) Insert(*node, *reference, request.IsAfter());
      return true;
    });
    return true;
  }
  if (&source == &mTree && msg.GetID() == GLX::MsgID::kNodeRequestRemove) {
    GLX::NodeRequestRemoveMsg::Dispatch(source, msg, [this](GLX::Object&, GLX::NodeRequestRemoveMsg& request) {
      // RemoveNode opens its own Transaction, so none is opened here.
      if (Data::Dynamic* node = GetNodeData(request.GetNode())) RemoveNode(*node);
      return true;
    });
    return true;
  }
  if (IsInside(source, mValues)) {
    if (msg.GetID() == GLX::MsgID::kListLoad) {
      if (mAttributeEditing) EditProperty(GLX::GetEventIndex(msg, GLX::MsgID::kListLoad));
      return true;
    }
    if (msg.GetID() == GLX::MsgID::kListRequestRemove) return RemoveSelectedProperties(), true;
  }
  return false;
}

}  // namespace Vantor::IDE::Detail

#include "framework/core/ByteTables.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/GetFocus.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"
#include "instrument/app/Folders.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/OpenContextMenu.h"

// What the folder list makes of its messages, tried in this order:
//
//   message           effect                                              answer
//   ----------------  --------------------------------------------------  ----------------------
//   Escape            cancels the drag in progress                        false: goes on
//   Backspace, Left   one level up; with Ctrl level 0                     true
//   Right             enters the focus row's folder (a file stays         true
//                     selected); with Ctrl the deepest level
//   a to y            nothing: they come back as characters               true; false with Ctrl
//   other keys        the view port's                                     its answer
//   character         type-ahead from the row after the focus; with       true
//                     Ctrl, and for space, the view port's
//   ListSelect        a file becoming selected goes to the audition bar   true: the change goes on
//   ListLoad          opens a folder, installs a pack, opens a file       true
//   right press       the context menu, outside factory content           true
//   ListDrag          drags the selected files                            true
//   anything else     the view port's                                     its answer

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::System::KeyCode;
using Vantor::WString;

struct FileBrowser::Directory::Keys {
  static constexpr wchar_t kSpace = L' ';

  static bool OnKey(Directory& list, GLX::Object& source, GLX::Msg& msg, KeyCode key, unsigned int focus, bool command) {
    FileBrowser& browser = list.mBrowser;
    switch (key) {
      case Vantor::System::kKeyEscape:
        GLX::Core::desktop->GetDragSource().CancelDrag();
        return false;
      case Vantor::System::kKeyBackspace:
      case Vantor::System::kKeyLeft:
        if (command)
          browser.SetLevel(0);
        else if (browser.mLevel != 0)
          browser.SetLevel(browser.mLevel - 1);
        return true;
      case Vantor::System::kKeyRight:
        if (command)
          browser.SetLevel(browser.mLevels.GetSize() - 2);
        else if (focus < list.mItems.GetSize())
          browser.Open(list.FullPath(focus), false);
        return true;
      default:
        break;
    }
    if (key >= Vantor::System::kKeyA && key <= Vantor::System::kKeyY) return !command;
    return list.ViewPort::OnMessage(source, msg);
  }

  /// Selects the next row after focus, round the list once, whose first
  /// character folds to typed; typed itself is not folded.
  static void TypeAhead(Directory& list, wchar_t typed, unsigned int focus) {
    const unsigned int count = list.mItems.GetSize();
    const unsigned int start = focus < count ? focus + 1 : 0;
    for (unsigned int step = 0; step < count; ++step) {
      const unsigned int row = (start + step) % count;
      const WString& name = list.mItems[row].name;
      if (name.Empty()) continue;
      const auto first = static_cast<unsigned int>(name[0]);
      const unsigned int folded = first < 256 ? Vantor::Detail::kLowerCase[first] : first;
      if (folded != static_cast<unsigned int>(typed)) continue;
      list.GetList().Select(row);
      list.GetList().OnReveal(row);
      return;
    }
  }

  static void OnSelect(Directory& list, GLX::Msg& msg) {
    if (list.mRenameInProgress) return;
    const unsigned int row = GLX::GetEventIndex(msg, GLX::MsgID::kListSelect);
    const bool selecting = Vantor::Data::Detail::Setter<bool>::Get(msg, GLX::Property::kState, false);
    if (!selecting || row >= list.mItems.GetSize() || list.mItems[row].isFolder) return;
    list.mBrowser.mAuditionBar.Audition(list.FullPath(row));
  }

  static void OnActivate(Directory& list, GLX::Msg& msg) {
    const unsigned int row = GLX::GetEventIndex(msg, GLX::MsgID::kListLoad);
    if (row >= list.mItems.GetSize()) return;
    WString path = list.FullPath(row);
    if (list.mItems[row].isFolder) {
      path.Append(FileBrowser::Private::kStroke);
      list.mBrowser.Open(path, false);
      return;
    }
    list.mBrowser.OpenFile(path);
  }

  static bool InsideList(Directory& list, GLX::Core::Object& source) {
    for (GLX::Core::Object* at = &source; !GLX::Core::IsNull(*at); at = &at->GetParent())
      if (at == &list.GetList()) return true;
    return false;
  }

  static void OnContextMenu(Directory& list, GLX::Object& source) {
    if (IsFactoryFolder(list.mPath) || !InsideList(list, source)) return;
    if (GLX::GetFocus(list.GetList()) == kNotFound) return;
    GLX::ContextMenu& menu = OpenContextMenu();
    Directory* owner = &list;
    GLX::SetEventHandlerVoid(menu.AddItem(L"Open Location", GLX::Text::kClipNone), GLX::MsgID::kMouseDown,
                             [owner] { owner->mBrowser.OnOpenInOS(); });
    menu.AddSeparator();
    GLX::SetEventHandlerVoid(menu.AddItem(L"Delete", GLX::Text::kClipNone), GLX::MsgID::kMouseDown,
                             [owner] { owner->DeleteSelection(); });
  }
};

bool FileBrowser::Directory::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  const unsigned int focus = GLX::GetFocus(GetList());
  const bool command = (Vantor::System::GetModifierKeys() & Vantor::System::kModifierCommand) != 0;
  const Vantor::Key32 id = msg.GetID();
  if (const KeyCode key = GLX::IsKey(msg, GLX::MsgID::kKeyDown)) return Keys::OnKey(*this, source, msg, key, focus, command);
  if (const wchar_t typed = GLX::IsCharacter(msg)) {
    if (command || typed == Keys::kSpace) return ViewPort::OnMessage(source, msg);
    Keys::TypeAhead(*this, typed, focus);
    return true;
  }
  if (id == GLX::MsgID::kListSelect) {
    Keys::OnSelect(*this, msg);
    return true;
  }
  if (id == GLX::MsgID::kListLoad) {
    Keys::OnActivate(*this, msg);
    return true;
  }
  if (id == GLX::MsgID::kMouseDown && (GLX::IsClick(msg) & 2)) {
    Keys::OnContextMenu(*this, source);
    return true;
  }
  if (id == GLX::MsgID::kListDrag) {
    Operations::Drag(*this, GLX::GetEventIndex(msg, GLX::MsgID::kListDrag));
    return true;
  }
  return ViewPort::OnMessage(source, msg);
}

}  // namespace Plexa

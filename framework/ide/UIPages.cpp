#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Hex.h"
#include "framework/core/Node.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Restart.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/render/FontTable.h"
#include "framework/gui/style/CachedBitmap.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/ide/PropertyEditorImpl.h"
#include "framework/ide/UI.h"

#include <cstdint>
#include <cstring>

namespace Vantor::IDE {

namespace {

using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;

GLX::Core::Window& NullWindow() noexcept { return *Vantor::Detail::NullInstance<GLX::Core::Window>::instance; }

/// The number of nodes below root.
unsigned int CountDescendants(GLX::Core::Object& root) {
  unsigned int count = 0;
  NodeBranchIterator<GLX::Core::Object> walk(root);
  while (walk.Next()) ++count;
  return count;
}

/// The objects of window's own GUI: a toolkit window's content and all below
/// it, not the foreground beside it, which holds menus and popups and, while
/// an object is inspected, this panel's two overlays; for another window
/// everything below its root.
unsigned int CountObjects(GLX::Core::Window& window) {
  if (!window.IsA<GLX::Window>()) return CountDescendants(window.GetContent());
  GLX::Object& content = static_cast<GLX::Window&>(window).GetContent();
  return GLX::Core::IsNull(content) ? 0 : 1 + CountDescendants(content);
}

/// The fonts the GUI library made: its font table's entries but those of
/// the null font, which it keeps for faces that did not open.
unsigned int CountFonts() {
  const GLX::Detail::Font* none = Vantor::Detail::NullInstance<GLX::Detail::Font>::instance;
  unsigned int count = 0;
  for (const auto& entry : GLX::Detail::GetFontTable())
    if (entry.value.Get() != none) ++count;
  return count;
}

/// A root's address as its 8 bytes in memory order, two lower-case digits each.
WString AddressText(const GLX::Core::Object& root) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&root);
  unsigned char bytes[8] = {};
  std::memcpy(bytes, &address, sizeof address);
  return ToWString(Data::BytesToHex(ArrayViewOfType<const unsigned char>(bytes, 8), false).GetView());
}

}  // namespace

// Objects.

UI::Objects::Objects(UI& ui) : Panel(ui), mEditor(&Detail::PropertyEditor::Create(false, false)) {
  mEditor->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mEditor->SetParent(*this);
  GLX::SetTextClip(mChooser, GLX::Text::kClipPath, Key32());
  GLX::CreatePopupBehaviour(mChooser);
}

UI::Objects::~Objects() {
  // The editor holds the back end, which dies with the page.
  mEditor->Clear();
  mChooser.Detach();
}

void UI::Objects::ShowObject(GLX::Object& root, GLX::Object& object) {
  ++mBusy;
  mEditor->SetData(mInterface, root);
  mEditor->SetFocus(object);
  --mBusy;
}

void UI::Objects::OnAttachWindow() {
  Panel::OnAttachWindow();
  const auto& roots = mUI.GetRoots();
  if (!roots.Empty() && roots[0]->IsA<GLX::Object>()) {
    GLX::Object& first = static_cast<GLX::Object&>(*roots[0]);
    ShowObject(first, first);
  }
  if (roots.GetSize() >= 2) {
    mChooser.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    mChooser.SetParent(mUI.GetToolbar());
  } else {
    mChooser.Detach();
  }
  mUI.Update();
  using Bytes = ObjectOf<Array<unsigned char>>;
  if (const Bytes* stored = BytesSetter::Find(mUI.GetSettings(), BytesSetter::AddressOf(kObjectsKey))) {
    Data::Decoder decoder(stored->GetValue().GetView());
    mEditor->Decode(decoder);
  }
}

void UI::Objects::OnDetachWindow() {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  mEditor->Encode(encoder);
  BytesSetter::Set(mUI.GetSettings(), kObjectsKey, std::move(bytes));
  Panel::OnDetachWindow();
}

bool UI::Objects::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() == Detail::PropertyEditorImpl::kSelectNode) {
    // The page's own SetData and SetFocus must not move the inspected object.
    if (mBusy == 0) {
      Data::Dynamic* node = Data::Detail::Setter<Data::Dynamic>::Get(msg, GLX::Property::kNode);
      if (node && node->IsA<GLX::Object>()) mUI.OnFocus(static_cast<GLX::Object&>(*node));
    }
    return true;
  }
  if (GLX::Menu* menu = GLX::GetPopupMenu(msg)) {
    for (const Vantor::Detail::WeakReference<GLX::Core::Object>& root : mUI.GetRoots()) {
      GLX::Object& item = menu->AddItem(AddressText(*root), GLX::Text::kClipNone);
      Vantor::Detail::WeakReference<GLX::Core::Object> picked(root);
      GLX::SetEventHandlerVoid(item, GLX::MsgID::kMouseDown, [this, picked] {
        if (picked->IsA<GLX::Object>())
          ShowObject(static_cast<GLX::Object&>(*picked), static_cast<GLX::Object&>(*picked));
      });
    }
    return true;
  }
  return Panel::OnMessage(source, msg);
}

void UI::Objects::OnSetStyle(const CStyle& style) { mChooser.SetStyle(*style.popup); }

// Performance.

UI::Performance::Performance(UI& ui)
    : Panel(ui),
      mPeaks{{kUpdateCount, &GLX::Core::Window::GetUpdateCount, 0},
             {kAccommodateCount, &GLX::Core::Window::GetAccommodateCount, 0},
             {kAlignCount, &GLX::Core::Window::GetRealignCount, 0}} {
  static const wchar_t* const kNames[kRows] = {L"Object Count", L"Update Count", L"Accommodate Count", L"Align Count",
                                               L"Fonts",        L"Animations",   L"Cached Paints"};
  for (unsigned int row = 0; row < kRows; ++row) {
    mRows[row] = Detail::CreateInfoItem(WString(kNames[row]), WStringView(), GLX::Text::kClipRight).Get();
    mRows[row]->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    mRows[row]->EnableMouse(false, false);
    mRows[row]->SetParent(*this);
  }
  EnableOnClock(true);
}

void UI::Performance::OnUpdate() {
  Panel::OnUpdate();
  if (&*mWatched == &NullWindow()) {
    const GLX::Core::Window& own = GetWindow();
    for (unsigned int i = GLX::Core::Desktop::GetNumWindow(); i-- > 0;) {
      GLX::Core::Window& window = GLX::Core::Desktop::GetWindow(i);
      if (&window == &own) continue;
      mWatched = &window;
      break;
    }
  }
  // Counted as the page shows, not only at the desktop's next change.
  OnDesktopChange();
}

void UI::Performance::OnFocus(GLX::Object& root, GLX::Object&) {
  mWatched = &root.GetWindow();
  OnDesktopChange();
}

void UI::Performance::Show(Row row, const WString& text) {
  GLX::Label& value = mRows[row]->GetValue();
  if (value.GetText().GetValue() == text) return;
  value.GetText().SetValue(text);
  value.Accommodate();
}

void UI::Performance::OnClock(float seconds) {
  Panel::OnClock(seconds);
  Show(kFonts, ToWString(CountFonts()));
  Show(kAnimations, ToWString(GLX::Animation::GetNumActive()));
  Show(kCachedPaints, ToWString(GLX::Detail::CachedBitmap::GetLiveCount()));
  for (Peak& counter : mPeaks) {
    const unsigned int count = ((*mWatched).*counter.read)();
    if (count > counter.peak) counter.peak = count;
    WString text = ToWString(count);
    text.Append(WStringView(L" / ", 3));
    text.Append(ToWString(counter.peak).GetView());
    Show(counter.row, text);
  }
}

void UI::Performance::OnDesktopChange() { Show(kObjectCount, ToWString(CountObjects(*mWatched))); }

bool UI::Performance::OnMessage(GLX::Object&, GLX::Msg& msg) {
  if (GLX::IsClick(msg))
    for (Peak& counter : mPeaks) counter.peak = 0;
  return true;
}

void UI::Performance::OnSetStyle(const CStyle& style) {
  for (const auto& row : mRows) row->SetStyle(*style.infoItem);
}

// Layers.

UI::Layers::Layers(UI& ui) : Panel(ui), mScroller(new (Vantor::Heap{}) GLX::ScrollerType<GLX::List>()) {
  GetList().SetSelectionMode(GLX::AbstractList::kToggle);
  mScroller->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  mScroller->SetParent(*this);
}

void UI::Layers::OnUpdate() {
  Panel::OnUpdate();
  const CStyle& style = CStyle::Of(mUI.GetAppliedStyle());
  GLX::List& list = GetList();
  list.Clear();
  mClasses.Clear();
  for (GLX::Detail::Layer::Class* kind = GLX::Detail::Layer::Class::GetFirst(); kind; kind = kind->GetNext()) {
    Reference<Detail::InfoItem> item =
        Detail::CreateInfoItem(ToWString(kind->GetName()), WStringView(), GLX::Text::kClipRight);
    item->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    item->Select(kind->enabled != 0);
    item->SetStyle(*style.infoItem);
    item->SetParent(list);
    mClasses.Append(kind);
  }
}

bool UI::Layers::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() != GLX::MsgID::kListSelect) return Panel::OnMessage(source, msg);
  const unsigned int index = GLX::GetEventIndex(msg, GLX::MsgID::kListSelect);
  if (index >= mClasses.GetSize() || !GetList().GetItem(index)) return false;
  mClasses[index]->enabled = Data::Detail::Setter<bool>::Get(msg, GLX::Property::kState, false) ? 1 : 0;
  GLX::Restart(FnOfType<void()>());
  return true;
}

void UI::Layers::OnSetStyle(const CStyle& style) { mScroller->SetStyle(*style.list); }

}  // namespace Vantor::IDE

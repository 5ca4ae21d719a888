/*
 * Builds the console's debug page, a tab group of a log, a profiler table and a resource list, and
 * registers it through a static ConsolePanelCtr. The log and profile views are driven by OnClock,
 * which compares change counts with the last ones seen and takes over what is new; the resources
 * view listens to its pool while it is in a window. OnSetStyle must come before rows or buttons
 * are made, because it sets the styles they are given. The shown page, the log filter and the
 * profiled namespace are read from the settings on construction and written back on destruction,
 * as arrays of 32-bit words.
 */
#include "framework/ide/DebugPanel.h"

#include "framework/core/Conversions.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Path.h"
#include "framework/gui/layers/TextLayer.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/MultiLineText.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Window.h"
#include "framework/ide/ConsolePanel.h"
#include "framework/ide/InfoItem.h"
#include "framework/ide/client/GlobalImpl.h"
#include "framework/system/PrintGate.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Vantor::IDE {

namespace {

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;
using KeySetter = Data::Detail::Setter<Key32>;

constexpr Key32 kBarStyle{"Bar"};
constexpr Key32 kButtonStyle{"Button"};
constexpr Key32 kListStyle{"List"};
constexpr Key32 kInfoItemStyle{"InfoItem"};
constexpr WStringView kUnknown{L"[Unknown]", 9};

GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

// A style without a child of that id gives the null style, so the result is always a reference
// that can be stored or handed to SetStyle.
GLX::Style& Child(const GLX::Style& style, Key32 id) {
  return const_cast<GLX::Style&>(style).QueryChildByID(id, NullStyle());
}

/// "Button" inside "Bar".
GLX::Style& BarButton(const GLX::Style& sheet) { return Child(Child(sheet, kBarStyle), kButtonStyle); }

// The bytes are not copied: the view points into the array the settings hold, so read it before
// the entry is set again. A missing entry gives an empty view, which the size checks of the
// callers turn down.
ArrayViewOfType<const unsigned char> Stored(Data::Dynamic& settings, Key32 key) {
  const Bytes* stored = BytesSetter::Find(settings, BytesSetter::AddressOf(key));
  if (!stored) return {};
  return {stored->GetValue().GetData(), stored->GetValue().GetSize()};
}

// count is in words, not bytes: two words make an entry of 8 bytes.
void Store(Data::Dynamic& settings, Key32 key, const unsigned int* words, unsigned int count) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(words);
  BytesSetter::Set(settings, key,
                   Array<unsigned char>(ArrayViewOfType<const unsigned char>(bytes, count * sizeof(unsigned int))));
}

// at counts words, so 1 reads bytes 4 to 7. Nothing is checked here: the caller tests the size
// first. The copy through memcpy is needed because a byte array need not be aligned for a word.
unsigned int ReadWord(ArrayViewOfType<const unsigned char> bytes, unsigned int at) {
  unsigned int word;
  std::memcpy(&word, bytes.GetData() + at * sizeof word, sizeof word);
  return word;
}

WString Widen(CStringView text) {
  WString wide;
  DecodeUTF8(text, wide);
  return wide;
}

/// The namespace key a button of a namespace row carries.
Key32 ButtonKey(GLX::Object& button) { return KeySetter::Get(button, Key32(), Key32()); }

/// A namespace button: the name, the key as its user data.
GLX::Object& AddNamespaceButton(GLX::Object& row, const Debug::Namespace& space, GLX::Style& style, bool selected) {
  GLX::Button* button = new (Vantor::Heap{}) GLX::Button(Widen(space.GetName()));
  GLX::SetTextClip(*button, GLX::Text::kClipNone, Key32());
  button->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  // Kept under the empty key, where ButtonKey looks for it; a press is traced back to its
  // namespace through this value, not through the button's text.
  KeySetter::Set(*button, Key32(), space.GetKey());
  button->SetStyle(style);
  button->Select(selected);
  button->SetParent(row);
  return *button;
}

/// The child of row that source is or lies in, or null.
GLX::Object* ChildOf(GLX::Object& row, GLX::Object& source) {
  // Walks up from source until the parent is row, so a press on a label inside a button gives the
  // button. Source being row itself gives null, as does an object outside it.
  for (GLX::Core::Object* at = &source; !GLX::Core::IsNull(*at); at = &at->GetParent())
    if (&at->GetParent() == &row) return static_cast<GLX::Object*>(at);
  return nullptr;
}

GLX::Object& MakeToolButton(GLX::Object& toolbar, const wchar_t* text) {
  GLX::Button* button = new (Vantor::Heap{}) GLX::Button(WString(WStringView(text)));
  button->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  button->SetParent(toolbar);
  return *button;
}

void SetRowState(GLX::Object& row, unsigned int type) {
  // Types 1 and 2 choose their entry of kStates. Type 0 leaves the row plain, and a number from 3
  // up is ignored instead of being used as an index.
  if (type != 0 && type < 3) row.SetState(DebugPanel::kStates[type]);
}

/// The state of the whole line shown over a log row; a row's Warning or
/// Error comes after it, so the sheet gives both within it.
constexpr GLX::State kExpandedState{Key32("Expanded"), 100};

/// What the first text layer of label's style draws with, or null.
const GLX::Detail::TextProperties* TextOf(const GLX::Label& label) {
  // The record belongs to the layer, so the pointer is for use at once and not for keeping.
  for (const Reference<const GLX::Detail::Layer>& layer : label.GetLayoutData().cstyle->GetForegroundLayers())
    if (layer->IsA<GLX::Detail::TextLayer>()) return &static_cast<const GLX::Detail::TextLayer&>(*layer).GetRecord();
  return nullptr;
}

/// Where a line of text that is too wide for room ends: after its last
/// space or slash in the second half of what fits, else where it stops
/// fitting (a path is broken too, not only words). At least one character.
unsigned int LineEnd(const GLX::Detail::Font& font, WStringView text, float room) {
  // Starting at 1 takes one character even when room is narrower than it; BreakLines relies on
  // that to get on and come to an end.
  unsigned int fits = 1;
  while (fits < text.GetSize() && font.GetTextWidth(WStringView(text.GetData(), fits + 1)) <= room) ++fits;
  // The rest fits whole. Without this return the search below would break the last line at its
  // last space for nothing.
  if (fits == text.GetSize()) return fits;
  // With fits at 20 this looks at characters 19 down to 10. A space at 14 gives 15, so the space
  // stays at the end of its line; one at 5 is not considered, as it would leave most of the line
  // empty.
  for (unsigned int at = fits; at > fits / 2; --at)
    if (text[at - 1] == L' ' || text[at - 1] == L'/') return at;
  return fits;
}

/// text broken into lines no wider than room, joined by line feeds.
WString BreakLines(const GLX::Detail::Font& font, WStringView text, float room) {
  WString lines;
  while (!text.Empty()) {
    const unsigned int end = LineEnd(font, text, room);
    // lines is empty only before the first piece, since each piece has at least one character; so
    // line feeds stand between lines and none comes first or last.
    if (!lines.Empty()) lines.Append(L'\n');
    lines.Append(WStringView(text.GetData(), end));
    text = WStringView(text.GetData() + end, text.GetSize() - end);
  }
  return lines;
}

}  // namespace

namespace Detail {

// The entry is a count followed by that many namespace keys. Bytes that do not fit this give an
// empty filter, which LogView::OnClock takes as showing all namespaces.
DebugPanel::LogView::KeySet DecodeLogFilter(ArrayViewOfType<const unsigned char> bytes) {
  DebugPanel::LogView::KeySet keys;
  if (bytes.GetSize() < sizeof(unsigned int)) return keys;
  const unsigned int count = ReadWord(bytes, 0);
  // Three keys take 16 bytes: 16 / 4 - 1 = 3. With 17 bytes the division gives 3 as well, so the
  // remainder is tested too.
  if (count != bytes.GetSize() / sizeof(unsigned int) - 1 || bytes.GetSize() % sizeof(unsigned int) != 0) return keys;
  for (unsigned int i = 0; i < count; ++i) {
    const unsigned int key = ReadWord(bytes, i + 1);
    // A key repeated in the bytes goes in once, so that the single Remove of a button press takes
    // it out of the filter.
    if (keys.Search(key) == keys.kNotFound) keys.Insert(key);
  }
  return keys;
}

}  // namespace Detail

// The panel.

Reference<GLX::Object> DebugPanel::Create(Data::Dynamic& settings, const GLX::StyleSheet& sheet) {
  return new (Vantor::Heap{}) DebugPanel(settings, sheet);
}

// Without a running GlobalImpl the resources view gets a null pool and its list stays empty. Each
// view is handed the whole sheet and looks up its own parts in it.
DebugPanel::DebugPanel(Data::Dynamic& settings, const GLX::StyleSheet& sheet)
    : mSettings(&settings),
      mLog(new (Vantor::Heap{}) LogView(settings)),
      mProfile(new (Vantor::Heap{}) ProfileView(settings)),
      mResources(new (Vantor::Heap{}) ResourcesView(
          settings, GlobalImpl::GetRunning() ? &GlobalImpl::GetRunning()->GetResourcePool() : nullptr)) {
  SetStyle(Child(sheet, Key32("ConsoleGroup")));
  GLX::Style& icon = Child(sheet, Key32("Debug"));
  // Console::Delegate reads this style from the page under the empty key and gives it to the
  // page's tab; without it the tab would get the group's common tab style.
  Data::Detail::Setter<GLX::Style>::Set(*this, Key32(), icon);

  mLog->SetFilter(Detail::DecodeLogFilter(Stored(settings, kLogFilterKey)));
  AddItem_(GetTabStyle(), WStringView(L"Log"), *mLog);
  mLog->SetStyle(sheet);
  AddItem_(GetTabStyle(), WStringView(L"Profile"), *mProfile);
  mProfile->SetStyle(sheet);
  AddItem_(GetTabStyle(), WStringView(L"Resources"), *mResources);
  mResources->SetStyle(sheet);

  const ArrayViewOfType<const unsigned char> page = Stored(settings, kPageKey);
  unsigned int index = 0;
  // The entry counts only with exactly 8 bytes and a first word of 0, the form the destructor
  // writes. Anything else opens the first tab.
  if (page.GetSize() == 2 * sizeof(unsigned int) && ReadWord(page, 0) == 0) index = ReadWord(page, 1);
  // A stored index may lie past the tabs there are: with three tabs, 5 falls back to 0.
  GetPages().SetIndex(index < GetTabCount() ? index : 0);
}

DebugPanel::~DebugPanel() {
  const unsigned int page[2] = {0, GetPages().GetIndex()};
  Store(*mSettings, kPageKey, page, 2);
}

// The log view.

DebugPanel::LogView::LogView(Data::Dynamic& settings)
    : mSettings(&settings),
      mSeenState((Debug::Detail::state ? Debug::Detail::state->GetChangeCount() : 0) - 1),
      mList(new (Vantor::Heap{}) Scroller()) {
  SetAxis(true, false, false, false);
  // The list asks for rows by index when it needs them, so mRows holds the log and the list's row
  // objects can come and go.
  mList->GetScrolled().SetCreateCallback([this](unsigned int index) -> GLX::Object& { return OnCreateItem(index); });
  mList->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mList->SetParent(*this);
  mToolbar.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mToolbar.SetParent(*this);
  mButtons.SetFlow(8);
  mButtons.EnableAutoFit(false, true, true);
  mButtons.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mButtons.SetParent(mToolbar);
  mClear = &MakeToolButton(mToolbar, L"Clear");
  GLX::SetEventHandlerVoid(*mClear, GLX::MsgID::kMouseDown, [this] { Clear(); });
  // The clock brings in the entries. The window calls restart the opening phase on attach and take
  // down the expanded line on detach.
  EnableOnClock(true);
  EnableOnAttachDetachWindow(true);
}

DebugPanel::LogView::~LogView() {
  // The expanded line hangs in the window's foreground, not below this view, so it would not go
  // with the view's own children.
  Collapse();
  Array<unsigned int> words;
  // The layout DecodeLogFilter expects. An empty filter is stored as the single word 0, 4 bytes,
  // and decodes to an empty filter again.
  words.Append(mFilter.GetSize());
  for (const auto& entry : mFilter) words.Append(entry.key);
  Store(*mSettings, kLogFilterKey, words.GetData(), words.GetSize());
}

// Dereferences mButtonStyle, so a style must be set before the first tick. Which buttons are
// selected comes from mFilter, so rebuilding loses no choice.
void DebugPanel::LogView::RebuildButtons() {
  mNames = Sequence<unsigned int, WString>();
  mButtons.Clear();
  for (const Debug::Namespace* space = Debug::Namespace::GetFirst(); space; space = space->GetNext()) {
    AddNamespaceButton(mButtons, *space, *mButtonStyle,
                       mFilter.Search(space->GetKey().GetValue()) != mFilter.kNotFound);
    // Of namespaces that share a key, the first one's name is kept for the rows.
    if (mNames.Search(space->GetKey().GetValue()) == mNames.kNotFound)
      mNames.Insert(space->GetKey().GetValue(), Widen(space->GetName()));
  }
}

void DebugPanel::LogView::OnClock(float) {
  FollowExpanded();
  const unsigned int state = Debug::Detail::state ? Debug::Detail::state->GetChangeCount() : 0;
  // The constructor sets mSeenState one below the count it finds (0 wraps to 4294967295), so the
  // first tick differs and builds the buttons.
  if (state != mSeenState) {
    mSeenState = state;
    RebuildButtons();
  }
  // The count of held script lines comes while the console is open too.
  Debug::GetScriptPrintGate().Poll();
  // Both positions only grow, and their unsigned difference stays right when they wrap. With mRead
  // at 10 and count at kRingSize + 15, the next line moves mRead to 15 and five entries are lost
  // to the view.
  const unsigned int count = Debug::GetRingCount();
  // Positions the ring no longer holds are skipped.
  if (count - mRead > Debug::kRingSize) mRead = count - Debug::kRingSize;
  bool appended = false;
  for (; mRead != count; ++mRead) {
    const Row entry = Debug::GetRingEntry(mRead);
    if (entry.key == Key32::kEmpty && entry.length == 0) continue;
    // The filter acts while entries are read. Pressing a namespace button later neither removes
    // rows already in mRows nor brings back entries passed over here, as mRead has moved on.
    if (!mFilter.Empty() && mFilter.Search(entry.key) == mFilter.kNotFound) continue;
    mRows.Append(entry);
    appended = true;
  }
  // Once over kMaxRows, the oldest rows go in one cut down to kKeptRows, so not every new entry
  // has to shift the array. This comes before SetNumItem, so that the list learns the final
  // number.
  if (mRows.GetSize() > kMaxRows) mRows.Remove(0, mRows.GetSize() - kKeptRows);
  if (appended) {
    mList->GetScrolled().SetNumItem(mRows.GetSize());
    RevealNewest();
    // The reveal is bounded by the extent of the last layout, which did not
    // hold these rows yet: once more after the next layout.
    mRevealPending = true;
  } else if (mRevealPending) {
    mRevealPending = false;
    if (!mRows.Empty()) RevealNewest();
  }
  // Stops at kOpeningTicks, so it cannot overflow however long the view stays open.
  mTicksOpen = std::min(mTicksOpen + 1, kOpeningTicks);
}

// Needs at least one row, as the index of the last would wrap with none. OnClock calls it after
// appending or after testing mRows.
void DebugPanel::LogView::RevealNewest() {
  GLX::Vector& list = mList->GetScrolled();
  const unsigned int last = mRows.GetSize() - 1;
  // Past the opening phase the list reveals the row in its own way; until then the code below
  // jumps there.
  if (mTicksOpen >= kOpeningTicks) return list.OnReveal(last);
  // A smooth scroll over a full log would pass every row before it shows the
  // newest, and in short frames it hardly moves at all.
  const float size = list.GetItemSize();
  // A scroll under way is stopped first, so that it does not move the list off the place set next.
  // That place assumes rows of equal height: row 99 at 20 points each starts at 1980.
  mList->StopScroll(true);
  mList->Reveal(true, static_cast<float>(last) * size, size, size, false);
}

// Each return to a window starts the opening phase again, and rows kept from before are revealed
// at the next tick even if no entry is new.
void DebugPanel::LogView::OnAttachWindow() {
  mTicksOpen = 0;
  mRevealPending = !mRows.Empty();
  GLX::Object::OnAttachWindow();
}

// The text is decoded to wide characters here, when a row is made, and not for each entry read. An
// index past mRows gives the null object, and a key missing from mNames shows as unknown.
GLX::Object& DebugPanel::LogView::OnCreateItem(unsigned int index) {
  if (index >= mRows.GetSize()) return *Vantor::Detail::NullOf<GLX::Object>();
  const Row& entry = mRows[index];
  const WString* name = mNames.SearchValue(entry.key, static_cast<const WString*>(nullptr));
  auto* row = new (Vantor::Heap{})
      Detail::InfoItem(name ? *name : WString(kUnknown), Widen(entry.GetText()).GetView(), GLX::Text::kClipRight);
  row->SetStyle(*mRowStyle);
  SetRowState(*row, entry.type);
  return *row;
}

// mRead stays where it is, so cleared entries do not come back from the ring; only later ones fill
// the list.
void DebugPanel::LogView::Clear() {
  Collapse();
  mRows.Clear();
  mRevealPending = false;
  mList->GetScrolled().Clear();
}

// Lays the whole text of a clipped row over it and returns true; false when there is nothing to
// add. Collapsing first keeps it to one open line at a time.
bool DebugPanel::LogView::Expand(Detail::InfoItem& row) {
  Collapse();
  GLX::Core::Window& window = GetWindow();
  const GLX::Label& value = row.GetValue();
  const GLX::Detail::TextProperties* layer = TextOf(value);
  // The foreground used further down is reached through GLX::Window, so a window of another class
  // cannot show the line; without a font the text cannot be measured.
  if (!window.IsA<GLX::Window>() || !layer || !layer->font.Get()) return false;
  const GLX::Detail::Font& font = *layer->font;
  const WString& text = value.GetText().GetValue();
  const float room = value.GetSize().width - layer->indent.left - layer->indent.right;
  // A label 300 wide with indents of 4 on both sides leaves 292: text up to that width is already
  // readable in the row. A room of 0 or less comes from a label too narrow for its indents.
  if (font.GetTextWidth(text.GetView()) <= room || room <= 0) return false;

  mExpanded = Detail::CreateInfoItem(row.GetKey().GetText().GetValue(), WStringView(), GLX::Text::kClipNone).Get();
  // The item was made with an empty value; the broken lines now take the place of that label's
  // text.
  GLX::MultiLineText& lines = *new (Vantor::Heap{}) GLX::MultiLineText();
  lines.SetValue(BreakLines(font, text.GetView(), room));
  Data::Detail::Setter<GLX::Text>::Set(mExpanded->GetValue(), Key32(), lines);
  mExpanded->SetState(kExpandedState);
  for (const GLX::State& state : DebugPanel::kStates)
    if (state.key != Key32() && row.CheckState(state.key)) mExpanded->SetState(state);
  mExpanded->SetStyle(*mRowStyle);
  // The line covers the row under the pointer. If it took the mouse, the row would be left at
  // once, which would collapse the line again.
  mExpanded->EnableMouse(false, false);
  const GLX::Rect rect = GLX::GetAbsRect(row);
  mExpanded->SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationNear, GLX::kOrientationNear);
  mExpanded->SetPosition({rect.x, rect.y});
  // At least as large as the row and exactly as wide, so it covers the row's own text and can grow
  // in height only.
  GLX::SetBounds(*mExpanded, Key32(), GLX::Size{rect.width, rect.height}, GLX::Size{rect.width, GLX::kLarge.height});
  mExpanded->SetParent(static_cast<GLX::Window&>(window).GetForeground());
  mExpandedRow = &row;
  return true;
}

void DebugPanel::LogView::OnDetachWindow() {
  Collapse();
  GLX::Object::OnDetachWindow();
}

// Runs on each tick before new entries are taken in, because scrolling or replacing rows moves the
// row away from under the line.
void DebugPanel::LogView::FollowExpanded() {
  if (!mExpanded.Get()) return;
  const GLX::Core::Object& row = *mExpandedRow;
  // The list makes its rows anew as it scrolls: the line goes with its row.
  if (GLX::Core::IsNull(row) || !row.IsA<GLX::Object>() || &row.GetWindow() != &GetWindow()) return Collapse();
  const GLX::Rect rect = GLX::GetAbsRect(static_cast<const GLX::Object&>(row));
  // Whole inside the window: a line of the last rows opens upwards.
  const float bottom = mExpanded->GetParent().GetSize().height - mExpanded->GetSize().height;
  const GLX::Point place{rect.x, std::max(0.0f, std::min(rect.y, bottom))};
  if (place.x != mExpanded->GetPosition().x || place.y != mExpanded->GetPosition().y) mExpanded->SetPosition(place);
}

// Does nothing when no line is open, so callers need not ask first. Detach takes the line out of
// the foreground before the reference to it is dropped.
void DebugPanel::LogView::Collapse() {
  if (mExpanded.Get()) mExpanded->Detach();
  mExpanded = nullptr;
  mExpandedRow = nullptr;
}

bool DebugPanel::LogView::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kMouseEnter) {
    // Only direct rows of the list expand; entering a button or the toolbar is left to others.
    if (!source.IsA<Detail::InfoItem>() || &source.GetParent() != &mList->GetScrolled()) return false;
    Expand(static_cast<Detail::InfoItem&>(source));
    // Taken, so that the pointer's leaving comes back here.
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kMouseLeave) {
    Collapse();
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kListSelect) {
    // Refuses the selection: rows of the log can be pointed at but not selected.
    GLX::AllowEvent(msg, false);
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kMouseDown) {
    // A press toggles its namespace in the filter. Releasing the last selected one empties the
    // set, and entries of all namespaces pass again. Presses beside the buttons are taken too,
    // without effect.
    if (GLX::Object* button = ChildOf(mButtons, source)) {
      const unsigned int key = ButtonKey(*button).GetValue();
      const unsigned int at = mFilter.Search(key);
      if (at != mFilter.kNotFound) {
        mFilter.Remove(at);
        button->Select(false);
      } else {
        mFilter.Insert(key);
        button->Select(true);
      }
    }
    return true;
  }
  return false;
}

void DebugPanel::LogView::OnSetStyle(const GLX::Style& style) {
  mButtonStyle = &BarButton(style);
  mRowStyle = &Child(style, kInfoItemStyle);
  mList->SetStyle(Child(style, kListStyle));
  mClear->SetStyle(*mButtonStyle);
  mToolbar.SetStyle(Child(style, kBarStyle));
  // Buttons already there are restyled by hand, since RebuildButtons runs only when the change
  // count moves.
  GLX::Core::Object::Internal::ForEachChild(
      mButtons, [this](GLX::Core::Object& button) { static_cast<GLX::Object&>(button).SetStyle(*mButtonStyle); });
}

// The profile view.

namespace {

// The order is fixed by WriteDetails, which fills mDetails by these indices.
constexpr const wchar_t* kDetailNames[4] = {L"Min", L"Max", L"Count", L"Average"};

// The cast is unchecked: row must be an InfoItem, as those in mDetails are.
void SetValue(GLX::Object& row, WString text) {
  Detail::InfoItem& item = static_cast<Detail::InfoItem&>(row);
  item.GetValue().GetText().SetValue(std::move(text));
  item.GetValue().Accommodate();
}

}  // namespace

DebugPanel::ProfileView::ProfileView(Data::Dynamic& settings)
    : mSettings(&settings), mProfilers(new (Vantor::Heap{}) Scroller()), mDetailList(new (Vantor::Heap{}) Scroller()) {
  // The namespaces are gathered once, here. Each starts with seen one below its count (7 gives 6),
  // so the first tick after it is selected lists its profilers.
  for (Debug::Namespace* space = Debug::Namespace::GetFirst(); space; space = space->GetNext())
    mEntries.Append(Entry{space, space->GetChangeCount() - 1});
  SetAxis(true, true, false, false);
  mToolbar.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mToolbar.SetParent(*this);
  mDetailList->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  GLX::SetFlag(*mDetailList, GLX::kResizeY, true);
  mDetailList->EnableBodyAutoFit(true, true);
  mDetailList->SetParent(*this);
  mProfilers->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mProfilers->SetParent(*this);

  mButtons.SetFlow(8);
  mButtons.EnableAutoFit(false, true, true);
  mButtons.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mButtons.SetParent(mToolbar);
  mReset = &MakeToolButton(mToolbar, L"Reset");
  GLX::SetEventHandlerVoid(*mReset, GLX::MsgID::kMouseDown, [this] { Reset(); });
  for (unsigned int i = 0; i < 4; ++i) {
    mDetails[i] = Detail::CreateInfoItem(WString(WStringView(kDetailNames[i])), WStringView(), GLX::Text::kClipRight);
    mDetails[i]->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    mDetails[i]->SetParent(mDetailList->GetScrolled());
  }
  EnableClip(true);
  EnableOnClock(true);

  const ArrayViewOfType<const unsigned char> stored = Stored(settings, kProfileNamespaceKey);
  // An entry of another size than one word counts as the empty key. If no namespace has the key,
  // mSelected stays as it was initialised.
  const unsigned int key = stored.GetSize() == sizeof(unsigned int) ? ReadWord(stored, 0) : Key32::kEmpty;
  for (unsigned int i = 0; i < mEntries.GetSize(); ++i)
    if (mEntries[i].space->GetKey().GetValue() == key) {
      mSelected = i;
      break;
    }
  Update();
}

DebugPanel::ProfileView::~ProfileView() {
  const Debug::Namespace* space = GetNamespace();
  const unsigned int key = space ? space->GetKey().GetValue() : Key32::kEmpty;
  Store(*mSettings, kProfileNamespaceKey, &key, 1);
}

Debug::Namespace* DebugPanel::ProfileView::GetNamespace() const noexcept {
  return mSelected < mEntries.GetSize() ? mEntries[mSelected].space : nullptr;
}

// Forgets the profiler, which belongs to the namespace left behind, and sets mSelectionChanged so
// that the next tick lists the new one even if its count has not moved. Update redoes the buttons.
void DebugPanel::ProfileView::SelectEntry(unsigned int index) {
  if (index >= mEntries.GetSize() || index == mSelected) return;
  mSelected = index;
  mProfiler = nullptr;
  mSelectionChanged = true;
  Update();
}

void DebugPanel::ProfileView::OnClock(float) {
  if (mSelected >= mEntries.GetSize()) return;
  Entry& entry = mEntries[mSelected];
  const unsigned int count = entry.space->GetChangeCount();
  if (count == entry.seen && !mSelectionChanged) return;
  entry.seen = count;
  mSelectionChanged = false;
  // The old pointer is only compared, never dereferenced, as its profiler may have ended.
  // mProfiler is set again only if the same address turns up in the list.
  const Debug::Profiler* remembered = mProfiler;
  mProfiler = nullptr;
  GLX::List& list = mProfilers->GetScrolled();
  list.Clear();
  unsigned int index = 0;
  for (Debug::Profiler& profiler : entry.space->GetProfilers()) {
    Reference<Detail::InfoItem> row =
        Detail::CreateInfoItem(Widen(profiler.GetName()),
                               ToWString(profiler.GetLast(), profiler.GetDecimals()).GetView(), GLX::Text::kClipRight);
    SetRowState(*row, profiler.GetStateIndex());
    row->SetStyle(*mRowStyle);
    row->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    row->SetParent(list);
    if (&profiler == remembered) {
      mProfiler = &profiler;
      list.OnSelect(index);
      WriteDetails(profiler);
    }
    ++index;
  }
}

void DebugPanel::ProfileView::WriteDetails(const Debug::Profiler& profiler) {
  const unsigned int digits = profiler.GetDecimals();
  SetValue(*mDetails[0], ToWString(profiler.GetShortest(), digits));
  SetValue(*mDetails[1], ToWString(profiler.GetLongest(), digits));
  // Without a measurement there is no average: both fields go blank and the division by zero is
  // avoided.
  if (profiler.GetCount() != 0) {
    SetValue(*mDetails[2], ToWString(profiler.GetCount()));
    SetValue(*mDetails[3], ToWString(profiler.GetTotal() / profiler.GetCount(), digits));
  } else {
    SetValue(*mDetails[2], WString());
    SetValue(*mDetails[3], WString());
  }
}

// Dereferences mButtonStyle, so a style must be set before the update runs.
void DebugPanel::ProfileView::OnUpdate() {
  mButtons.Clear();
  const Debug::Namespace* selected = GetNamespace();
  for (const Entry& entry : mEntries)
    AddNamespaceButton(mButtons, *entry.space, *mButtonStyle, entry.space == selected);
}

// Redraws nothing itself: the change it causes on the namespace makes the next OnClock build the
// rows and details anew.
void DebugPanel::ProfileView::Reset() {
  Debug::Namespace* space = GetNamespace();
  if (!mProfiler || !space) return;
  // Only a profiler that still exists: one may end between a refresh and the press.
  for (Debug::Profiler& profiler : space->GetProfilers())
    if (&profiler == mProfiler) {
      // Counts one change on the profiler and one on its namespace.
      profiler.Reset();
      return;
    }
}

bool DebugPanel::ProfileView::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kMouseDown) {
    if (GLX::Object* button = ChildOf(mButtons, source)) {
      const Key32 key = ButtonKey(*button);
      for (unsigned int i = 0; i < mEntries.GetSize(); ++i)
        if (mEntries[i].space->GetKey() == key) SelectEntry(i);
    }
    return true;
  }
  if (msg.GetID() == GLX::MsgID::kListSelect) {
    const unsigned int index = GLX::GetEventIndex(msg, GLX::MsgID::kListSelect);
    if (index == 0xFFFFFFFFu) return false;
    Debug::Namespace* space = GetNamespace();
    // A message that reports a deselection is taken but leaves mProfiler as it is; one without the
    // property counts as a selection.
    if (!space || !Data::Detail::Setter<bool>::Get(msg, GLX::Property::kState, true)) return true;
    // Rows have no link to their profilers: the index is counted along the same list, in the order
    // OnClock added the rows. The details are written at the next tick, which mSelectionChanged
    // forces.
    unsigned int at = 0;
    for (Debug::Profiler& profiler : space->GetProfilers())
      if (at++ == index) {
        mProfiler = &profiler;
        mSelectionChanged = true;
      }
    return true;
  }
  return false;
}

void DebugPanel::ProfileView::OnSetStyle(const GLX::Style& style) {
  mButtonStyle = &BarButton(style);
  mRowStyle = &Child(style, kInfoItemStyle);
  mProfilers->SetStyle(Child(style, kListStyle));
  mDetailList->SetStyle(Child(style, kListStyle));
  for (const Reference<GLX::Object>& detail : mDetails) detail->SetStyle(*mRowStyle);
  mReset->SetStyle(*mButtonStyle);
  mToolbar.SetStyle(Child(style, kBarStyle));
  Update();
}

// The resources view.

DebugPanel::ResourcesView::ResourcesView(Data::Dynamic& settings, File::ResourcePool* pool)
    : mSettings(&settings), mPool(pool), mPoolHold(pool), mList(new (Vantor::Heap{}) Scroller()) {
  SetAxis(true, false, false, false);
  mList->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mList->SetParent(*this);
  mToolbar.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mToolbar.SetParent(*this);
  // The positions are the values of mMode: 0 lists resources, 1 lists locators.
  mSwitches[0] = &MakeToolButton(mToolbar, L"Resources");
  mSwitches[1] = &MakeToolButton(mToolbar, L"Locators");
  EnableOnAttachDetachWindow(true);
}

DebugPanel::ResourcesView::~ResourcesView() = default;

// The listener lives only while the view is in a window, and its callback uses this view. Update
// then catches up with what changed in the pool meanwhile.
void DebugPanel::ResourcesView::OnAttachWindow() {
  if (!mPool) return;
  mListener = new (Vantor::Heap{}) File::ResourcePool::Listener(
      *mPool,
      [this](File::ResourcePoolNotification what, WStringView from, WStringView to) { OnNotify(what, from, to); });
  Update();
}

void DebugPanel::ResourcesView::OnDetachWindow() { mListener = Reference<Vantor::Object>(); }

void DebugPanel::ResourcesView::OnUpdate() {
  mSwitches[mMode]->Select(true);
  mSwitches[1 - mMode]->Select(false);
  GLX::Vector& list = mList->GetScrolled();
  if (!mPool) return;
  if (mMode == 1) {
    // The callback is set before the number of items, so that rows asked for under the new number
    // already come from the right source.
    list.SetCreateCallback([this](unsigned int index) -> GLX::Object& { return OnCreateLocatorItem(index); });
    // The locators are counted under the file system's lock, since the list must not change during
    // the walk. It may change afterwards, which OnCreateLocatorItem allows for.
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    unsigned int count = 0;
    for (const File::FileSystem::Locator* at = mPool->GetFileSystem().GetList().GetFirst(); at; at = at->GetNext())
      ++count;
    list.SetNumItem(count);
  } else {
    list.SetPopulateCallback([this](int first, int count, GLX::Object** items) { OnPopulate(first, count, items); });
    list.SetNumItem(mPool->GetNumItems());
  }
}

bool DebugPanel::ResourcesView::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kMouseDown) {
    // Pressing the switch that is already selected updates too, so it serves as a refresh.
    for (unsigned int mode = 0; mode < 2; ++mode)
      if (ChildOf(mToolbar, source) == mSwitches[mode].Get()) {
        mMode = mode;
        Update();
        return true;
      }
    return false;
  }
  if (msg.GetID() == GLX::MsgID::kListSelect) {
    Update();
    return true;
  }
  return false;
}

void DebugPanel::ResourcesView::OnSetStyle(const GLX::Style& style) {
  mToolbar.SetStyle(Child(style, kBarStyle));
  for (const Reference<GLX::Object>& modeSwitch : mSwitches) modeSwitch->SetStyle(BarButton(style));
  mList->SetStyle(Child(style, kListStyle));
  mRowStyle = &Child(style, kInfoItemStyle);
}

// Walks from the first locator for every row, so row 30 takes 30 steps, under the lock.
GLX::Object& DebugPanel::ResourcesView::OnCreateLocatorItem(unsigned int index) {
  if (!mPool) return *Vantor::Detail::NullOf<GLX::Object>();
  File::FileSystem& files = mPool->GetFileSystem();
  const File::FileSystem::Lock lock(files);
  File::FileSystem::Locator* locator = files.GetList().GetFirst();
  for (unsigned int i = 0; locator && i < index; ++i) locator = locator->GetNext();
  // A row past the list as it is now shows nothing.
  if (!locator) return *Vantor::Detail::NullOf<GLX::Object>();
  // A property the locator does not answer leaves its view empty. The row is built while the lock
  // holds, as the views may point into the locator's own text.
  WStringView name;
  WStringView value;
  locator->OnGetProperty2(Address::Of<WStringView>(Key32()), &name);
  locator->OnGetProperty2(Address::Of<WStringView>(Key32("value")), &value);
  auto* row = new (Vantor::Heap{}) Detail::InfoItem(WString(name), value, GLX::Text::kClipRight);
  row->SetStyle(*mRowStyle);
  row->EnableMouse(false, false);
  return *row;
}

void DebugPanel::ResourcesView::OnPopulate(int first, int count, GLX::Object** items) {
  if (!mPool) return;
  const File::FileSystem::Lock lock(mPool->GetFileSystem());
  // The token pointers are collected and used under one lock and must not be kept beyond it.
  Array<File::ResourcePool::Token*> tokens;
  mPool->Enumerate(lock, [&tokens](File::ResourcePool::Token& token) { tokens.Append(&token); });
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<unsigned int>(first + i);
    // Asked for 10 rows from 40 with 45 tokens left, this fills items 0 to 4 and leaves 5 to 9 as
    // the list passed them.
    if (at >= tokens.GetSize()) continue;
    const File::ResourcePool::Token& token = *tokens[at];
    // A font shows the word "font" in place of its path; other resources show the path, clipped as
    // a path. The first column is the object's retain count.
    const bool font = File::CheckExtension(token.path.GetView(), kTTF);
    auto* row = new (Vantor::Heap{}) Detail::InfoItem(ToWString(token.object->GetRetainCount()),
                                                      font ? WStringView(L"font", 4) : token.path.GetView(),
                                                      font ? GLX::Text::kClipRight : GLX::Text::kClipPath);
    row->SetStyle(*mRowStyle);
    // The same state a row of type 2 gets from SetRowState.
    if (token.missing) row->SetState(kStates[2]);
    row->EnableMouse(false, false);
    items[i] = row;
  }
}

namespace {
// The order -3 puts the tab before those of a higher order. The name also makes the page's id, by
// which the console stores its selected and undocked panel, so another name would lose those
// stored choices.
const Detail::ConsolePanelCtr gDebugPanel(WStringView(L"Debug"), &DebugPanel::Create, -3);
}  // namespace

}  // namespace Vantor::IDE

/// Asked for by every program that links the unit, so the panel's registration comes along.
extern "C" {
// Declared extern first because a const object at namespace scope otherwise has internal linkage
// in C++, even in an extern "C" block, and other units could not refer to it.
extern const unsigned char kerf_ide_debug_panel;
const unsigned char kerf_ide_debug_panel = 1;
}

/*
 * Drives the debug panel's log, profile and resources views headlessly, mostly by calling their
 * handlers directly and reading back rows, button states and stored bytes. Log lines go from a
 * print into a shared ring and reach a view at its next OnClock, and profiler changes show after a
 * tick in the same way, so tests print or record, tick, then look. The resources view is brought
 * up to date by OnUpdate or a Refresh instead. The views and the panel take the fixture's
 * settings, through which a choice made in one panel reaches the next. Namespaces are global and
 * other code may log too, so tests filter by key before counting rows.
 */
#include "framework/ide/DebugPanel.h"

#include "framework/core/ObjectOf.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ScrollTo.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/ide/ConsolePanel.h"
#include "framework/ide/EditedResourceLocator.h"
#include "framework/ide/InfoItem.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/linux/App.h"
#include "framework/testing/PrintBursts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::IDE {
namespace {

// These live for the whole run and are among the namespaces that GetFirst and GetNext walk, so the
// views make a button for each. Two distinct ones are needed to show that a filter lets one
// through and holds the other back.
Debug::Namespace gAlpha("DebugPanelAlpha", Debug::kRingOutput);
Debug::Namespace gBeta("DebugPanelBeta", Debug::kRingOutput);
// Carries the profilers of the profile tests; nothing here prints to it.
Debug::Namespace gTimed("DebugPanelTimed", 0);

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;

// Built from pointer and length, so the text needs no terminator.
std::wstring Wide(const WString& text) { return std::wstring(text.GetData(), text.GetSize()); }
std::string Narrow(CStringView text) { return std::string(text.GetData(), text.GetSize()); }

// Children come in the order ForEachChild visits them, and tests index the result by row number.
// The cast is unchecked: use it for parents whose children are all GLX::Object.
std::vector<GLX::Object*> Children(GLX::Object& parent) {
  std::vector<GLX::Object*> children;
  GLX::Core::Object::Internal::ForEachChild(
      parent, [&](GLX::Core::Object& child) { children.push_back(static_cast<GLX::Object*>(&child)); });
  return children;
}

// The row must be an InfoItem, since the cast does not check. KeyOf reads its key text and ValueOf
// its value text.
std::wstring KeyOf(GLX::Object& row) { return Wide(static_cast<Detail::InfoItem&>(row).GetKey().GetText().GetValue()); }
std::wstring ValueOf(GLX::Object& row) {
  return Wide(static_cast<Detail::InfoItem&>(row).GetValue().GetText().GetValue());
}

// Stands in for user input by sending the event with no properties; the result is what
// GLX::Event::Emit returns, which the button tests expect to be true.
bool Emit(GLX::Object& source, Key32 id) { return GLX::Event::Emit(source, id, Data::Dynamic()); }

/// The IDE on (which binds the debug log), the GUI library held.
class DebugPanelTest : public GLX::Testing::HeldLibraryTest {
 protected:
  // The app is retained before the library's own set-up and released after its tear-down, so it is
  // held for as long as the library is in use.
  void SetUp() override {
    mApp.Retain();
    HeldLibraryTest::SetUp();
  }
  // The client goes first, while the library it was created against is still up. mClient is made
  // by its member initializer, so it already exists when SetUp runs and must be dropped here by
  // hand rather than left to the destructor.
  void TearDown() override {
    mClient = Reference<Client>();
    HeldLibraryTest::TearDown();
    mApp.Release();
  }

  // A missing entry gives an empty vector, so a caller cannot tell it from an entry stored with no
  // bytes.
  std::vector<unsigned char> StoredBytes(const char* key) {
    const Bytes* stored = BytesSetter::Find(mSettings, BytesSetter::AddressOf(Key32(key)));
    if (!stored) return {};
    return std::vector<unsigned char>(stored->GetValue().GetData(),
                                      stored->GetValue().GetData() + stored->GetValue().GetSize());
  }
  // Size is independent of the number of words so that malformed entries can be made: {1, 7} with
  // size 7 loses its last byte, and a size beyond the words is filled with zeros. Words are
  // written in the machine's byte order.
  void Store(const char* key, const std::vector<unsigned int>& words, unsigned int size) {
    std::vector<unsigned char> bytes(words.size() * 4);
    // An empty vector's data() may be null, which memcpy must not be given.
    if (!words.empty()) std::memcpy(bytes.data(), words.data(), bytes.size());
    bytes.resize(size);
    BytesSetter::Set(mSettings, Key32(key),
                     Array<unsigned char>(ArrayViewOfType<const unsigned char>(bytes.data(), size)));
  }

  System::Linux::App& mApp = System::Linux::App::Aquire();
  // Declared before mClient, whose initializer uses it: members are built in declaration order and
  // destroyed in reverse.
  Data::Dynamic mSettings;
  Reference<Client> mClient{Client::Create(Global::Enable(mSettings, *mPool, WStringView()), WStringView())};
};

// The log view.

class LogViewTest : public DebugPanelTest {
 protected:
  // The tick lets the view do its first read and update before the test body, which may ask for a
  // button at once.
  void SetUp() override {
    DebugPanelTest::SetUp();
    mView = new (Heap{}) DebugPanel::LogView(mSettings);
    mView->OnClock(0.025f);
  }
  void TearDown() override {
    mView = Reference<DebugPanel::LogView>();
    DebugPanelTest::TearDown();
  }

  /// The texts of the rows of the two test namespaces, in row order.
  std::vector<std::string> Lines() const {
    // Reads the view's kept rows, not the list's widgets. Rows of other namespaces are left out,
    // since any code may log to the same ring while a test runs.
    std::vector<std::string> lines;
    for (const Debug::RingEntry& row : mView->GetRows())
      if (row.key == gAlpha.GetKey().GetValue() || row.key == gBeta.GetKey().GetValue())
        lines.push_back(Narrow(row.GetText()));
    return lines;
  }
  // A button holds its namespace's key as a Key32 property under the empty key. The reference is
  // good only until the buttons are rebuilt, so look the button up again after a tick that may do
  // so. With no match the failure is recorded and the container returned, just to have something
  // valid to refer to.
  GLX::Object& ButtonOf(const Debug::Namespace& space) {
    for (GLX::Object* button : Children(mView->GetButtons()))
      if (Data::Detail::Setter<Key32>::Get(*button, Key32(), Key32()) == space.GetKey()) return *button;
    ADD_FAILURE() << "no button";
    return mView->GetButtons();
  }

  Reference<DebugPanel::LogView> mView;
};

// The filter acts when a line is read from the ring, not when rows are shown. So b1, read before
// alpha was selected, stays, while b2, read under the filter, is dropped for good and does not
// return once the filter is lifted.
TEST_F(LogViewTest, TheFilterListsOnlyTheSelectedNamespacesNewLinesAndEarlierRowsStay) {
  Debug::Detail::Print(gAlpha, 0, "a1");
  Debug::Detail::Print(gBeta, 0, "b1");
  mView->OnClock(0.025f);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a1", "b1"})) << "an empty filter lets all through";

  GLX::Object& alpha = ButtonOf(gAlpha);
  EXPECT_TRUE(Emit(alpha, GLX::MsgID::kMouseDown));
  EXPECT_TRUE(alpha.CheckState(GLX::kSelected));
  EXPECT_NE(mView->GetFilter().Search(gAlpha.GetKey().GetValue()), mView->GetFilter().kNotFound);
  Debug::Detail::Print(gAlpha, 0, "a2");
  Debug::Detail::Print(gBeta, 0, "b2");
  mView->OnClock(0.025f);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a1", "b1", "a2"}));

  // A second press takes the key out again. The filter is then empty, which means everything
  // passes, not nothing, so b3 is listed.
  EXPECT_TRUE(Emit(alpha, GLX::MsgID::kMouseDown));
  EXPECT_FALSE(alpha.CheckState(GLX::kSelected));
  EXPECT_TRUE(mView->GetFilter().Empty());
  Debug::Detail::Print(gAlpha, 0, "a3");
  Debug::Detail::Print(gBeta, 0, "b3");
  mView->OnClock(0.025f);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a1", "b1", "a2", "a3", "b3"}));
}

// From 1,000 prints in one handler the console showed the newest 512 lines only and counted none of the others.
TEST_F(LogViewTest, ABurstOfPrintedLinesShowsItsFirstLinesOneExactCountAndItsLastLines) {
  for (const Testing::PrintBurst& burst : Testing::kPrintBursts) {
    SCOPED_TRACE(burst.printed);
    // Empties the rows of the previous burst, so that Lines holds this burst alone.
    mView->Clear();
    Testing::PrintBurstThroughGate(gAlpha, burst, [&] { mView->OnClock(0.025f); });
    // The lambda returns a line unchanged because the log shows the text as printed.
    EXPECT_EQ(Lines(), Testing::ExpectedOf(burst, [](const std::string& line) { return line; }));
  }
}

// The expected number is counted from the namespace list itself, because other linked code has
// namespaces of its own and a fixed number would break when one is added.
TEST_F(LogViewTest, ButtonsNameEveryNamespaceAndCarryItsKey) {
  std::vector<std::wstring> names;
  for (GLX::Object* button : Children(mView->GetButtons())) names.push_back(Wide(GLX::GetText(*button, Key32())));
  unsigned int count = 0;
  for (const Debug::Namespace* space = Debug::Namespace::GetFirst(); space; space = space->GetNext()) ++count;
  EXPECT_EQ(names.size(), count);
  EXPECT_NE(std::find(names.begin(), names.end(), L"DebugPanelAlpha"), names.end());
  EXPECT_EQ(Wide(GLX::GetText(ButtonOf(gBeta), Key32())), L"DebugPanelBeta");
}

TEST_F(LogViewTest, ButtonsAreRebuiltOnlyWhenTheDebugLibraryChanges) {
  EXPECT_TRUE(Emit(ButtonOf(gAlpha), GLX::MsgID::kMouseDown));
  // Holding the old button keeps its memory in use, so a rebuilt button cannot land at the same
  // address. Without this the pointer comparisons below could take a new button for the old one.
  const Reference<GLX::Object> before(ButtonOf(gAlpha));
  mView->OnClock(0.025f);
  EXPECT_EQ(&ButtonOf(gAlpha), before.Get()) << "no change, no rebuild";
  ASSERT_NE(Debug::Detail::state, nullptr);
  // Makes the library count a change without adding a namespace, which is enough for the next tick
  // to rebuild the buttons. The new alpha button starts selected because its state is taken from
  // the filter, not from the button it replaces.
  Debug::Detail::state->CountChange();
  mView->OnClock(0.025f);
  GLX::Object& after = ButtonOf(gAlpha);
  EXPECT_NE(&after, before.Get());
  EXPECT_TRUE(after.CheckState(GLX::kSelected)) << "selected while its key is in the filter";
  EXPECT_FALSE(ButtonOf(gBeta).CheckState(GLX::kSelected));
}

TEST_F(LogViewTest, At513RowsTheNewest256StayInOrderAndTheLastIsListed) {
  mView->Clear();
  const unsigned int before = mView->GetRows().GetSize();
  EXPECT_EQ(before, 0u);
  // One filter, so lines of other namespaces do not count.
  EXPECT_TRUE(Emit(ButtonOf(gAlpha), GLX::MsgID::kMouseDown));
  for (int i = 0; i < 512; ++i) Debug::Detail::Print(gAlpha, 0, i);
  mView->OnClock(0.025f);
  EXPECT_EQ(mView->GetRows().GetSize(), 512u) << "512 rows are kept whole";
  Debug::Detail::Print(gAlpha, 0, 512);
  mView->OnClock(0.025f);
  ASSERT_EQ(mView->GetRows().GetSize(), 256u);
  for (unsigned int i = 0; i < 256; ++i) EXPECT_EQ(Narrow(mView->GetRows()[i].GetText()), std::to_string(257 + i));
  EXPECT_EQ(mView->GetList().GetScrolled().GetNumItem(), 256u);
  // Index 255 is the last row after the cut. Creating it directly checks that index and text still
  // agree.
  GLX::Object& last = mView->OnCreateItem(255);
  EXPECT_EQ(ValueOf(last), L"512");
  EXPECT_EQ(KeyOf(last), L"DebugPanelAlpha");
  // The row was created outside the list, so this reference takes it and lets it go at the end of
  // the test.
  Reference<GLX::Object> held(last);
}

// A view that has not read for 600 lines gets what the ring still holds: 600 - 512 = 88 lines are
// overwritten, so row 0 reads 88 and row 511 reads 599. Exactly 512 rows is within the limit, so
// the cut to 256 does not happen.
TEST_F(LogViewTest, LinesLoggedPastTheRingAreReadOnceTheNewest512) {
  // Built without a tick, unlike mView, so the filter is in place before anything is read.
  Reference<DebugPanel::LogView> fresh(new (Heap{}) DebugPanel::LogView(mSettings));
  // Filtered to alpha before the first read, so every row is one of these lines.
  const unsigned int alpha[2] = {1, gAlpha.GetKey().GetValue()};
  // Eight bytes are one count and one key of four bytes each: the count 1, then alpha's key.
  fresh->SetFilter(
      Detail::DecodeLogFilter(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(alpha), 8)));
  for (int i = 0; i < 600; ++i) Debug::Detail::Print(gAlpha, 0, i);
  fresh->OnClock(0.025f);
  const Array<Debug::RingEntry>& rows = fresh->GetRows();
  ASSERT_EQ(rows.GetSize(), 512u);
  for (unsigned int i = 0; i < 512; ++i) EXPECT_EQ(Narrow(rows[i].GetText()), std::to_string(88 + i)) << i;
}

TEST_F(LogViewTest, ClearEmptiesTheListAndOnlyNewLinesComeAfter) {
  Debug::Detail::Print(gAlpha, 0, "before");
  mView->OnClock(0.025f);
  // Clear must leave the read position alone. Were it moved back, the next tick would read
  // "before" from the ring again and the cleared lines would return.
  const unsigned int read = mView->GetReadPosition();
  mView->Clear();
  EXPECT_TRUE(mView->GetRows().Empty());
  EXPECT_EQ(mView->GetList().GetScrolled().GetNumItem(), 0u);
  EXPECT_EQ(mView->GetReadPosition(), read);
  mView->OnClock(0.025f);
  EXPECT_TRUE(Lines().empty()) << "read lines do not come back";
  Debug::Detail::Print(gAlpha, 0, "after");
  mView->OnClock(0.025f);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"after"}));
  EXPECT_EQ(mView->GetList().GetScrolled().GetNumItem(), mView->GetRows().GetSize());
}

// The second argument of Print is the line's type: 0 sets neither state, 1 sets Warning and 2 sets
// Error. Clearing and filtering to alpha first makes row i the i-th line printed here.
TEST_F(LogViewTest, RowsTakeTheStateOfTheirTypeAndCannotBeSelected) {
  mView->Clear();
  EXPECT_TRUE(Emit(ButtonOf(gAlpha), GLX::MsgID::kMouseDown));
  Debug::Detail::Print(gAlpha, 0, "plain");
  Debug::Detail::Print(gAlpha, 1, "warning");
  Debug::Detail::Print(gAlpha, 2, "error");
  mView->OnClock(0.025f);
  ASSERT_EQ(mView->GetRows().GetSize(), 3u);
  const struct {
    bool warning;
    bool error;
  } expected[3] = {{false, false}, {true, false}, {false, true}};
  for (unsigned int i = 0; i < 3; ++i) {
    Reference<GLX::Object> row(mView->OnCreateItem(i));
    EXPECT_EQ(row->CheckState(Key32("Warning")), expected[i].warning) << i;
    EXPECT_EQ(row->CheckState(Key32("Error")), expected[i].error) << i;
    EXPECT_EQ(static_cast<Detail::InfoItem&>(*row).GetValue().GetText().GetClip(), GLX::Text::kClipRight);
  }
  // Select reports false, and the selection read back afterwards is empty too, so the refusal
  // leaves no row half selected.
  EXPECT_FALSE(mView->GetList().GetScrolled().Select(1)) << "the view refuses the selection";
  GLX::AbstractList::Selection selection;
  mView->GetList().GetScrolled().OnGetSelection(selection);
  EXPECT_TRUE(selection.Empty());
}

// Calls the ring's output function directly with a key that belongs to no namespace, which Print
// cannot do as it takes a Namespace. The row then has no name to look up and shows the fallback
// text.
TEST_F(LogViewTest, AnEntryOfAnUnknownNamespaceShowsUnknown) {
  Debug::Library::GetOutput(Debug::kRingOutput)(Key32("NoSuchNamespace"), 0, CStringView("lost", 4));
  mView->OnClock(0.025f);
  // Must stop the test here: with no rows, the size minus one below would wrap around to a huge
  // index.
  ASSERT_FALSE(mView->GetRows().Empty());
  Reference<GLX::Object> row(mView->OnCreateItem(mView->GetRows().GetSize() - 1));
  EXPECT_EQ(KeyOf(*row), L"[Unknown]");
  EXPECT_EQ(ValueOf(*row), L"lost");
}

// How many lines are overwritten before the view gets to them depends on timing, so no number is
// expected. What must hold is that a row never mixes two entries: its key is beta's and its text
// begins as printed.
TEST_F(LogViewTest, ASecondThreadLogsWhileTheViewReads) {
  EXPECT_TRUE(Emit(ButtonOf(gBeta), GLX::MsgID::kMouseDown));
  // Comes after the filter is set, so rows of other namespaces read before it are gone and every
  // row left must be beta's.
  mView->Clear();
  std::thread writer([] {
    for (int i = 0; i < 2000; ++i) Debug::Detail::Print(gBeta, 0, "line", i);
  });
  for (int i = 0; i < 200; ++i) mView->OnClock(0.025f);
  writer.join();
  // Reads what the writer printed after the last tick of the loop.
  mView->OnClock(0.025f);
  for (const Debug::RingEntry& row : mView->GetRows()) {
    EXPECT_EQ(row.key, gBeta.GetKey().GetValue());
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test.
    EXPECT_EQ(Narrow(row.GetText()).rfind("line ", 0), 0u);
  }
  EXPECT_LE(mView->GetRows().GetSize(), 512u);
}

// The stored entries, as another program reads them.

std::string DecodeWithPython(const std::vector<unsigned char>& bytes, const char* format) {
  // The bytes go through a temporary file, whose path mkstemp completes in place. The format is a
  // Python expression over d, the file's bytes; it is pasted between the shell's double quotes, so
  // write it with single quotes. Python's print ends its output with a newline, which the expected
  // strings include.
  char path[] = "/tmp/debugpanel-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "no file";
  FILE* file = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Also closes the descriptor that fdopen took over, and flushes the bytes before Python opens
  // the file.
  std::fclose(file);
  const std::string command =
      std::string("python3 -c \"import struct,sys; d=open('") + path + "','rb').read(); print(" + format + ")\"";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // When popen fails the pipe is null, nothing is read and the result is empty, which matches no
  // expected text.
  if (pipe) pclose(pipe);
  std::remove(path);
  return out;
}

// The first panel lives in its own block, so it is released before the second is made and the
// second can know the page and filter only from the settings.
TEST_F(DebugPanelTest, TheThreeEntriesAreStoredAndReadByAnotherProgram) {
  {
    Reference<GLX::Object> panel(
        DebugPanel::Create(mSettings, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance));
    auto& debug = static_cast<DebugPanel&>(*panel);
    EXPECT_EQ(debug.GetTabCount(), 3u);
    debug.GetPages().SetIndex(2);
    debug.GetLog().SetFilter(Detail::DecodeLogFilter(ArrayViewOfType<const unsigned char>()));
    // The keys are given as beta then alpha, without regard to their values; the entry comes back
    // in ascending order, whichever of the two is smaller.
    const unsigned int keys[3] = {2, gBeta.GetKey().GetValue(), gAlpha.GetKey().GetValue()};
    debug.GetLog().SetFilter(Detail::DecodeLogFilter(
        ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(keys), 12)));
  }
  const unsigned int low = std::min(gAlpha.GetKey().GetValue(), gBeta.GetKey().GetValue());
  const unsigned int high = std::max(gAlpha.GetKey().GetValue(), gBeta.GetKey().GetValue());
  // Python's unpack fails unless the length matches the format exactly, so these checks cover an
  // entry's size as well as its values. The page entry is two words, with the index in the second.
  EXPECT_EQ(DecodeWithPython(StoredBytes("IDE/Debug/Page"), "struct.unpack('<II', d)"), "(0, 2)\n");
  EXPECT_EQ(DecodeWithPython(StoredBytes("IDE/Debug/LogFilter"), "struct.unpack('<III', d)"),
            "(2, " + std::to_string(low) + ", " + std::to_string(high) + ")\n");
  // No namespace was stored or chosen, so the panel falls back to the first one and writes that
  // choice to the settings.
  const Debug::Namespace* first = Debug::Namespace::GetFirst();
  EXPECT_EQ(DecodeWithPython(StoredBytes("IDE/Debug/ProfileNamespace"), "struct.unpack('<I', d)"),
            "(" + std::to_string(first->GetKey().GetValue()) + ",)\n")
      << "the first namespace without a stored one";

  Reference<GLX::Object> again(DebugPanel::Create(mSettings, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance));
  auto& debug = static_cast<DebugPanel&>(*again);
  EXPECT_EQ(debug.GetPages().GetIndex(), 2u);
  EXPECT_EQ(debug.GetLog().GetFilter().GetSize(), 2u);
}

// A filter is accepted only when its size is exactly 4 + 4 * count bytes. A count of 1000 would
// need 4004 and has 8; a count of 1 needs 8, so 7 is too short and 10 too long; 3 bytes do not
// even hold the count.
TEST_F(DebugPanelTest, ShortOrInconsistentEntriesGiveTheDefaults) {
  const struct {
    const char* what;
    std::vector<unsigned int> words;
    unsigned int size;
  } filters[] = {{"1000 keys claimed in 8 bytes", {1000, 7}, 8},
                 {"cut short", {1, 7}, 7},
                 {"shorter than a count", {1}, 3},
                 {"bytes left over", {1, 7, 9}, 10}};
  for (const auto& test : filters) {
    Store("IDE/Debug/LogFilter", test.words, test.size);
    const Bytes* stored = BytesSetter::Find(mSettings, BytesSetter::AddressOf(Key32("IDE/Debug/LogFilter")));
    EXPECT_TRUE(Detail::DecodeLogFilter(
                    ArrayViewOfType<const unsigned char>(stored->GetValue().GetData(), stored->GetValue().GetSize()))
                    .Empty())
        << test.what;
  }
  // Seven bytes where eight are needed, and below three where four are. The last malformed filter,
  // of 10 bytes, is still stored as well, so the panel meets three bad entries at once and must
  // use the default for each.
  Store("IDE/Debug/Page", {0, 2}, 7);
  Store("IDE/Debug/ProfileNamespace", {gTimed.GetKey().GetValue()}, 3);
  Reference<GLX::Object> panel(DebugPanel::Create(mSettings, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance));
  auto& debug = static_cast<DebugPanel&>(*panel);
  EXPECT_EQ(debug.GetPages().GetIndex(), 0u);
  EXPECT_EQ(debug.GetProfile().GetNamespace(), Debug::Namespace::GetFirst());
  EXPECT_TRUE(debug.GetLog().GetFilter().Empty());
}

// The entry has the right size this time, so it is the index itself that is turned down: three
// tabs are numbered 0 to 2, and 3 falls back to the first.
TEST_F(DebugPanelTest, APageIndexOfNoTabIsNotFollowed) {
  Store("IDE/Debug/Page", {0, 3}, 8);
  Reference<GLX::Object> panel(DebugPanel::Create(mSettings, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance));
  EXPECT_EQ(static_cast<DebugPanel&>(*panel).GetPages().GetIndex(), 0u);
}

// The profile view.

class ProfileViewTest : public DebugPanelTest {
 protected:
  void SetUp() override {
    DebugPanelTest::SetUp();
    // Must be stored before the view is made, so that the view starts on gTimed rather than on the
    // first namespace.
    Store("IDE/Debug/ProfileNamespace", {gTimed.GetKey().GetValue()}, 4);
    mView = new (Heap{}) DebugPanel::ProfileView(mSettings);
    mView->OnClock(0.025f);
  }
  void TearDown() override {
    mView = Reference<DebugPanel::ProfileView>();
    DebugPanelTest::TearDown();
  }
  // The four figures in the order shown: least, greatest, number of measurements, mean.
  std::vector<std::wstring> Details() {
    std::vector<std::wstring> values;
    for (unsigned int i = 0; i < 4; ++i) values.push_back(ValueOf(mView->GetDetail(i)));
    return values;
  }

  // Members are built in this order, which is the order the view lists them in: row 0 is a, row 1
  // is b, row 2 is c. The tests rely on these indices. The last argument is the number of
  // decimals, so b's 1.25 reads 1.250. They outlive the view, which TearDown releases.
  Debug::Profiler mA{gTimed, CStringView("a", 1), 2};
  Debug::Profiler mB{gTimed, CStringView("b", 1), 3};
  Debug::Profiler mC{gTimed, CStringView("c", 1), 1};
  Reference<DebugPanel::ProfileView> mView;
};

TEST_F(ProfileViewTest, TheStoredNamespaceIsSelectedAndItsProfilersListInCreationOrder) {
  EXPECT_EQ(mView->GetNamespace(), &gTimed);
  mC.SetStateIndex(1);
  mB.Record(1.25);
  mView->OnClock(0.025f);
  std::vector<std::wstring> keys, values;
  for (GLX::Object* row : Children(mView->GetProfilers().GetScrolled())) {
    keys.push_back(KeyOf(*row));
    values.push_back(ValueOf(*row));
  }
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(values, (std::vector<std::wstring>{L"0.00", L"1.250", L"0.0"})) << "with each profiler's digits";
  const std::vector<GLX::Object*> rows = Children(mView->GetProfilers().GetScrolled());
  // State index 1, set on c above, shows as the same Warning state that log rows use.
  EXPECT_TRUE(rows[2]->CheckState(Key32("Warning"))) << "the profiler's state byte";
  EXPECT_FALSE(rows[1]->CheckState(Key32("Warning")));
  for (GLX::Object* button : Children(mView->GetButtons()))
    EXPECT_EQ(button->CheckState(GLX::kSelected),
              Data::Detail::Setter<Key32>::Get(*button, Key32(), Key32()) == gTimed.GetKey());
}

// Recording 2 and 4 gives least 2, greatest 4, two measurements and a mean of 3, with b's three
// decimals. After a reset the least stands at a huge positive value and the greatest at its
// negative, while the number and the mean are left blank.
TEST_F(ProfileViewTest, AMeasurementUpdatesTheDetailsAndResetShowsTheStartValues) {
  ASSERT_TRUE(mView->GetProfilers().GetScrolled().Select(1));
  EXPECT_EQ(mView->GetProfiler(), &mB);
  mB.Record(2.0);
  mB.Record(4.0);
  mView->OnClock(0.025f);
  EXPECT_EQ(Details(), (std::vector<std::wstring>{L"2.000", L"4.000", L"2", L"3.000"}));
  EXPECT_TRUE(mView->GetProfilers().GetScrolled().GetItem(1)->CheckState(GLX::kSelected));

  // A reset must count exactly one change on the namespace and one on the profiler. The figures on
  // screen follow at the next tick.
  const unsigned int changes = gTimed.GetChangeCount();
  const unsigned int own = mB.GetChangeCount();
  EXPECT_TRUE(Emit(mView->GetResetButton(), GLX::MsgID::kMouseDown));
  EXPECT_EQ(gTimed.GetChangeCount(), changes + 1);
  EXPECT_EQ(mB.GetChangeCount(), own + 1);
  mView->OnClock(0.025f);
  EXPECT_EQ(Details(), (std::vector<std::wstring>{L"4294967295.000", L"-4294967295.000", L"", L""}));
  EXPECT_EQ(ValueOf(*mView->GetProfilers().GetScrolled().GetItem(1)), L"0.000");
}

TEST_F(ProfileViewTest, ResetAfterTheSelectedProfilerEndedDoesNothing) {
  // An optional lets the profiler end in the middle of the test, while the view still has it
  // selected.
  std::optional<Debug::Profiler> ending;
  Debug::Profiler* extra = &ending.emplace(gTimed, CStringView("d", 1), 2);
  mView->OnClock(0.025f);
  ASSERT_TRUE(mView->GetProfilers().GetScrolled().Select(3));
  ASSERT_EQ(mView->GetProfiler(), extra);
  ending.reset();
  // Taken after the profiler ended, so that a change counted by its ending is not mistaken for one
  // made by Reset.
  const unsigned int changes = gTimed.GetChangeCount();
  // Called before the next tick, while the view has not yet been updated. Reset must notice by
  // itself that the profiler is gone and leave the namespace untouched.
  mView->Reset();
  EXPECT_EQ(gTimed.GetChangeCount(), changes);
  mView->OnClock(0.025f);
  EXPECT_EQ(mView->GetProfiler(), nullptr) << "a profiler that went leaves no selection";
  EXPECT_EQ(Children(mView->GetProfilers().GetScrolled()).size(), 3u);
}

// Sends the list's selection event by hand with index 7, although the profilers are numbered 0 to
// 2, so the view's own range check is what is tested and not the list's.
TEST_F(ProfileViewTest, ASelectionBeyondTheProfilersIsNotFollowed) {
  GLX::Event::Emit(mView->GetProfilers().GetScrolled(), GLX::MsgID::kListSelect, [] {
    Data::Dynamic properties;
    Data::Detail::Setter<unsigned int>::Set(properties, GLX::Property::kIndex, 7u);
    Data::Detail::Setter<bool>::Set(properties, GLX::Property::kState, true);
    return properties;
  }());
  EXPECT_EQ(mView->GetProfiler(), nullptr);
}

// The resources view.

class ResourcesViewTest : public DebugPanelTest {
 protected:
  void TearDown() override {
    mView = Reference<DebugPanel::ResourcesView>();
    DebugPanelTest::TearDown();
  }
  Reference<DebugPanel::ResourcesView> mView;
};

TEST_F(ResourcesViewTest, RowsShowRetainCountsFontsAndMissingResources) {
  Reference<Vantor::Object> font(new (Heap{}) ObjectOf<int>(1));
  // A second hold on the font, which makes its retain count one higher than the text's, so the two
  // rows must show different numbers.
  Reference<Vantor::Object> held(font);
  Reference<Vantor::Object> text(new (Heap{}) ObjectOf<int>(2));
  mPool->InsertToken(WStringView(L"fonts/Plain.TTF"), 1, 1, *font);
  mPool->InsertToken(WStringView(L"styles/sheet.txt"), 1, 1, *text);
  {
    // RetrieveToken takes the file system's lock as an argument; the block ends the lock before
    // the view is made and updated.
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    // No file of this name is there to load. The failed request still leaves an item in the pool,
    // which is the row expected to carry the Error state.
    mPool->RetrieveToken(lock,
                         [](File::ResourcePool::Token&, File::InStream&) -> Reference<Vantor::Object> {
                           return new (Heap{}) ObjectOf<int>(3);
                         },
                         1, WStringView(L"gone.png"), {});
  }
  mView = new (Heap{}) DebugPanel::ResourcesView(mSettings, mPool.Get());
  mView->OnUpdate();
  ASSERT_EQ(mView->GetList().GetScrolled().GetNumItem(), mPool->GetNumItems());
  // OnPopulate fills this array with one new row per index, so it must have room for the whole
  // range asked for.
  std::vector<GLX::Object*> rows(mPool->GetNumItems());
  mView->OnPopulate(0, static_cast<int>(rows.size()), rows.data());
  std::vector<std::wstring> seen;
  for (GLX::Object* row : rows) {
    // Takes over the row just created, so that it is released at the end of each round.
    Reference<GLX::Object> keep(row);
    const std::wstring value = ValueOf(*row);
    auto& item = static_cast<Detail::InfoItem&>(*row);
    // A font is listed by the word alone and clipped at the right, while another resource shows
    // its path with the clipping meant for paths. Both objects are of the same type here, so the
    // type cannot be what tells them apart.
    if (value == L"font") {
      EXPECT_EQ(KeyOf(*row), std::to_wstring(font->GetRetainCount()));
      EXPECT_EQ(item.GetValue().GetText().GetClip(), GLX::Text::kClipRight);
    } else if (value == L"styles/sheet.txt") {
      EXPECT_EQ(KeyOf(*row), std::to_wstring(text->GetRetainCount()));
      EXPECT_EQ(item.GetValue().GetText().GetClip(), GLX::Text::kClipPath);
      EXPECT_FALSE(row->CheckState(Key32("Error")));
    } else if (value == L"gone.png") {
      EXPECT_TRUE(row->CheckState(Key32("Error")));
    }
    seen.push_back(value);
  }
  // Sorted so that the check does not depend on the order in which the pool lists its items.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"font", L"gone.png", L"styles/sheet.txt"}));
  EXPECT_NE(std::to_wstring(font->GetRetainCount()), std::to_wstring(text->GetRetainCount()))
      << "the font's extra hold shows";
}

TEST_F(ResourcesViewTest, LocatorsListInTheFileSystemsOrderAndTheSwitchesChangeTheMode) {
  File::FileSystem& files = mPool->GetFileSystem();
  {
    const File::FileSystem::Lock lock(files);
    // As the shell attaches them: each in front, so edited copies are asked first.
    File::CreateResourceLocator()->Attach(lock, true);
    File::CreateStandardLocator()->Attach(lock, true);
    Detail::CreateEditedResourceLocator(mSettings)->Attach(lock, true);
  }
  mView = new (Heap{}) DebugPanel::ResourcesView(mSettings, mPool.Get());
  EXPECT_TRUE(Emit(mView->GetSwitch(1), GLX::MsgID::kMouseDown));
  EXPECT_EQ(mView->GetMode(), 1u);
  // The mode changes at the press, but the list's rows and the switches' states are looked at only
  // after this update.
  mView->OnUpdate();
  EXPECT_TRUE(mView->GetSwitch(1).CheckState(GLX::kSelected));
  EXPECT_FALSE(mView->GetSwitch(0).CheckState(GLX::kSelected));
  ASSERT_EQ(mView->GetList().GetScrolled().GetNumItem(), 3u);
  std::vector<std::wstring> names;
  for (unsigned int i = 0; i < 3; ++i) {
    Reference<GLX::Object> row(mView->OnCreateLocatorItem(i));
    names.push_back(KeyOf(*row));
    EXPECT_EQ(ValueOf(*row), L"");
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"IDE", L"FileLocator", L"ResourceLocator"}));
  // Rows 0 to 2 exist; for index 3 the view returns the null object, which IsNull recognises,
  // instead of reading past the locators.
  EXPECT_TRUE(GLX::Core::IsNull(mView->OnCreateLocatorItem(3))) << "a row past the list is not followed";

  EXPECT_TRUE(Emit(mView->GetSwitch(0), GLX::MsgID::kMouseDown));
  EXPECT_EQ(mView->GetMode(), 0u);
}

TEST_F(ResourcesViewTest, ThePoolIsListenedToOnlyWhileAttached) {
  Reference<Vantor::Object> first(new (Heap{}) ObjectOf<int>(1));
  Reference<Vantor::Object> second(new (Heap{}) ObjectOf<int>(2));
  mPool->InsertToken(WStringView(L"first.txt"), 1, 1, *first);
  mPool->InsertToken(WStringView(L"second.txt"), 1, 1, *second);
  mView = new (Heap{}) DebugPanel::ResourcesView(mSettings, mPool.Get());
  // True while the view waits for an update, which is how a notification from the pool becomes
  // visible here.
  const auto marked = [this] { return (mView->GetDirtyBits() & GLX::Core::Object::kDirtyUpdate) != 0; };
  EXPECT_FALSE(mView->IsListening());
  mView->OnAttachWindow();
  EXPECT_TRUE(mView->IsListening());
  // Clears the update mark left by attaching, so that a mark seen after the Discard can come only
  // from the pool's notification.
  GLX::Core::Object::Internal::Refresh(*mView);
  ASSERT_FALSE(marked());
  // The notification only marks the view. The list still counts 2 items until the next Refresh
  // runs the update and brings it to 1.
  mPool->Discard(1, WStringView(L"first.txt"));
  EXPECT_TRUE(marked()) << "a notification marks the view";
  EXPECT_EQ(mView->GetList().GetScrolled().GetNumItem(), 2u) << "counted at the next update";
  GLX::Core::Object::Internal::Refresh(*mView);
  EXPECT_EQ(mView->GetList().GetScrolled().GetNumItem(), 1u);

  mView->OnDetachWindow();
  EXPECT_FALSE(mView->IsListening());
  mPool->Discard(1, WStringView(L"second.txt"));
  EXPECT_FALSE(marked()) << "not listened to while detached";
}

}  // namespace
}  // namespace Vantor::IDE

namespace Vantor::IDE {
namespace {

// Positions are relative to the parent, so the clear button reads y 0 inside a toolbar that itself
// stands at 276.
GLX::Rect RectOf(const GLX::Core::Object& node) {
  return {node.GetPosition().x, node.GetPosition().y, node.GetSize().width, node.GetSize().height};
}

// With a bar 24 high in a view of 400 by 300, the list gets 300 - 24 = 276. The clear button keeps
// its styled width of 64 and starts at 400 - 64 = 336, but is stretched from 20 to the bar's full
// height.
TEST_F(LogViewTest, TheListFillsTheViewAboveTheToolbar) {
  const std::string text = "Bar: { size: 10,24; Button: { size: 64,20; }; };\n";
  const Reference<GLX::StyleSheet> sheet = GLX::Testing::HeadlessLibrary::Read(
      ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<unsigned int>(text.size())),
      WStringView(L"debug.txt"));
  mView->SetStyle(*sheet);
  mView->SetSize({400, 300});
  GLX::Core::Object::Internal::Refresh(*mView);
  const GLX::Rect list = RectOf(mView->GetList());
  const GLX::Rect toolbar = RectOf(mView->GetClearButton().GetParent());
  const GLX::Rect clear = RectOf(mView->GetClearButton());
  EXPECT_EQ(list, (GLX::Rect{0, 0, 400, 276}));
  EXPECT_EQ(toolbar, (GLX::Rect{0, 276, 400, 24})) << "the bar's height, along the bottom";
  EXPECT_EQ(clear, (GLX::Rect{336, 0, 64, 24})) << "after the namespace row, which takes the rest";
}

TEST_F(LogViewTest, TheNewestRowIsRevealed) {
  mView->SetSize({400, 300});
  GLX::Core::Object::Internal::Refresh(*mView);
  mView->Clear();
  EXPECT_TRUE(Emit(ButtonOf(gAlpha), GLX::MsgID::kMouseDown));
  for (int i = 0; i < 300; ++i) Debug::Detail::Print(gAlpha, 0, i);
  mView->OnClock(0.025f);
  ASSERT_EQ(mView->GetRows().GetSize(), 300u);
  using ScrollY = GLX::ViewPort::Private::ScrollTo<GLX::Detail::YAxis>;
  // The scroll runs as an animation kept on the list under "y". With none playing this gives -1,
  // which no valid target can be, so a target of 0 or more also proves that a scroll has begun.
  // The cast relies on that key holding a vertical ScrollTo.
  const auto target = [this] {
    GLX::Animation* playing = Data::Detail::Setter<GLX::Animation>::Get(mView->GetList(), Key32("y"));
    return playing ? static_cast<ScrollY*>(playing)->GetTarget() : -1.0f;
  };
  EXPECT_GE(target(), 0.0f) << "the list scrolls at once";
  // The frame's layout measures the new rows; the next tick reveals the newest
  // within them: 300 rows of the default 20 in a list 300 high end at 6000.
  GLX::Core::Object::Internal::Refresh(*mView);
  mView->OnClock(0.025f);
  EXPECT_EQ(target(), 300 * 20.0f - 300) << "the list's end";
}

TEST_F(DebugPanelTest, TheConsoleRegistersThePanelAsDebugFirstWithItsIcon) {
  const Array<Detail::ConsolePanel> panels =
      Detail::CreateConsolePanels(mSettings, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance);
  // Points into the array above, which must stay alive for as long as this is used.
  const Detail::ConsolePanel* debug = nullptr;
  for (const Detail::ConsolePanel& panel : panels)
    if (std::wstring(panel.name.GetData(), panel.name.GetSize()) == L"Debug") debug = &panel;
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(debug->order, -3);
  EXPECT_TRUE(debug->page->IsA<DebugPanel>());
  // The style is kept on the page under the empty key, where the console can find it for the tab.
  EXPECT_NE(Data::Detail::Setter<GLX::Style>::Get(*debug->page, Key32()), nullptr) << "the tab icon's style is kept";
  auto& panel = static_cast<DebugPanel&>(*debug->page);
  std::vector<std::wstring> tabs;
  for (unsigned int i = 0; i < panel.GetTabCount(); ++i) tabs.push_back(Wide(GLX::GetText(panel.GetTab(i), Key32())));
  EXPECT_EQ(tabs, (std::vector<std::wstring>{L"Log", L"Profile", L"Resources"}));
  EXPECT_EQ(panel.GetPages().GetIndex(), 0u) << "the log without a stored page";
  // Counted from the list for the same reason as the log's buttons: the number depends on what is
  // linked in.
  unsigned int namespaces = 0;
  for (const Debug::Namespace* space = Debug::Namespace::GetFirst(); space; space = space->GetNext()) ++namespaces;
  EXPECT_EQ(panel.GetProfile().GetEntries().GetSize(), namespaces) << "one entry per namespace";
}

}  // namespace
}  // namespace Vantor::IDE

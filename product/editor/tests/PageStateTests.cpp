#include "framework/core/Dynamic.h"
#include "product/editor/tests/PageTesting.h"

#include <string>

// The page's 11 bytes in the engine module, written here by Python's struct
// as another program (a preset or session file) would hold them.

namespace Kerf::Editor::Testing {
namespace {

using StateBytes = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

/// The bytes of struct.pack(format, values...), from Python.
Vantor::Array<unsigned char> Packed(const std::string& format, const std::string& values) {
  const std::string hex = ORV::Testing::RunPython(
      "import struct, sys\nprint(struct.pack(sys.argv[1], *eval('[' + sys.argv[2] + ']')).hex())\n",
      "'" + format + "' '" + values + "'");
  Vantor::Array<unsigned char> bytes;
  for (std::size_t at = 0; at + 1 < hex.size() && hex[at] != '\n'; at += 2)
    bytes.Append(static_cast<unsigned char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  return bytes;
}

void Store(OpenPage& page, const Vantor::Array<unsigned char>& bytes) {
  StateBytes::Set(page.GetModule().GetPropertySet(), PageState::kKey, bytes);
}

using PageStateTest = PageTest;

TEST_F(PageStateTest, EncodesTheViewThenTrackAndTarget) {
  OpenPage& page = NewPage();
  page.SetTrack(true);
  page.SetTarget(PageState::kLoop);
  page.OnEncode();
  const StateBytes::Box* stored =
      StateBytes::Find(page.GetModule().GetPropertySet(), StateBytes::AddressOf(PageState::kKey));
  ASSERT_NE(stored, nullptr);
  const Vantor::Array<unsigned char>& bytes = stored->GetValue();
  ASSERT_EQ(bytes.GetSize(), 11u);
  EXPECT_EQ(bytes[9], 1);
  EXPECT_EQ(bytes[10], 2);
}

TEST_F(PageStateTest, WithoutAStateDecodeReportsNothing) {
  OpenPage& page = NewPage();
  page.GetModule().GetPropertySet().OnRemoveObject(StateBytes::AddressOf(PageState::kKey));
  EXPECT_FALSE(page.OnDecode(1));
}

// A preset or session file from anywhere reaches OnDecode. Its bytes 9 and 10
// used to be read whatever the state's length, and any target was taken: a
// short state read past its end, and target 7 left the page with no range
// presentation at all.
TEST_F(PageStateTest, OnlyAWholeStateInAnOrdinaryTransactionBringsBackTrackAndTarget) {
  const struct {
    const char* name;
    const char* format;
    const char* values;
    unsigned int context;
    bool track;
    std::uint8_t target;
  } cases[] = {
      {"opening a preset", "<ffBBB", "0.0, 1000.0, 0, 1, 0", 0, false, PageState::kMarker},
      {"a transaction", "<ffBBB", "0.0, 1000.0, 0, 1, 0", 1, true, PageState::kTrim},
      {"undo or redo", "<ffBBB", "0.0, 1000.0, 0, 1, 2", 2, false, PageState::kMarker},
      {"a 9-byte state", "<ffB", "0.0, 1000.0, 0", 1, false, PageState::kMarker},
      {"target 7", "<ffBBB", "0.0, 1000.0, 0, 1, 7", 1, true, PageState::kMarker},
      {"a 12-byte state", "<ffBBBB", "0.0, 1000.0, 0, 1, 2, 9", 1, false, PageState::kMarker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPage& page = NewPage();
    Store(page, Packed(c.format, c.values));
    EXPECT_TRUE(page.OnDecode(c.context));
    EXPECT_EQ(page.GetState().track, c.track);
    EXPECT_EQ(page.GetState().target, c.target);
    ClosePage(page);
  }
}

TEST_F(PageStateTest, TheStoredViewComesBackInEveryContext) {
  OpenPage& source = NewPage();
  LoadLoop(source);
  source.OnEncode();
  const Vantor::Array<unsigned char> view =
      StateBytes::Get(source.GetModule().GetPropertySet(), PageState::kKey, Vantor::Array<unsigned char>());
  ASSERT_EQ(view.GetSize(), 11u);
  for (const unsigned int context : {0u, 1u, 2u}) {
    OpenPage& page = NewPage();
    LoadLoop(page);
    Store(page, view);
    EXPECT_TRUE(page.OnDecode(context));
    page.OnEncode();
    const Vantor::Array<unsigned char> again =
        StateBytes::Get(page.GetModule().GetPropertySet(), PageState::kKey, Vantor::Array<unsigned char>());
    EXPECT_EQ(std::string(again.GetData(), again.GetData() + 9), std::string(view.GetData(), view.GetData() + 9))
        << context;
  }
}

}  // namespace
}  // namespace Kerf::Editor::Testing

#include "framework/ide/ConsolePanel.h"

#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::IDE::Detail {
namespace {

/// The settings and sheet each create function was given, in call order.
std::vector<std::pair<const Data::Dynamic*, const GLX::StyleSheet*>> gCalls;

Reference<GLX::Object> MakePage(Data::Dynamic& settings, const GLX::StyleSheet& sheet) {
  gCalls.emplace_back(&settings, &sheet);
  return new (Vantor::Heap{}) GLX::Object();
}

Reference<GLX::Object> MakeNothing(Data::Dynamic& settings, const GLX::StyleSheet& sheet) {
  gCalls.emplace_back(&settings, &sheet);
  return Reference<GLX::Object>();
}

// Registered in the order the product's units register theirs, then two of
// one order and one that makes no page.
const ConsolePanelCtr gDocumentation(WStringView(L"TestDocumentation"), &MakePage, 0);
const ConsolePanelCtr gBuilder(WStringView(L"TestBuilder"), &MakePage, -1);
const ConsolePanelCtr gUI(WStringView(L"TestUI"), &MakePage, -2);
const ConsolePanelCtr gDebug(WStringView(L"TestDebug"), &MakePage, -3);
const ConsolePanelCtr gEarlier(WStringView(L"TestEarlier"), &MakePage, 5);
const ConsolePanelCtr gLater(WStringView(L"TestLater"), &MakePage, 5);
const ConsolePanelCtr gNone(WStringView(L"TestNone"), &MakeNothing, 1);
const ConsolePanelCtr gWide(WStringView(L"Test\u00dcber"), &MakePage, 7);

class ConsolePanelTest : public GLX::Testing::HeldLibraryTest {};

TEST_F(ConsolePanelTest, PanelsComeInOrderTheLaterOfAnEqualOrderFirstAndWithoutTheOneWithoutAPage) {
  gCalls.clear();
  Data::Dynamic settings;
  GLX::StyleSheet& sheet = *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance;
  const Array<ConsolePanel> panels = CreateConsolePanels(settings, sheet);

  std::vector<std::wstring> names;
  for (const ConsolePanel& panel : panels) {
    const std::wstring name(panel.name.GetData(), panel.name.GetSize());
    if (name.rfind(L"Test", 0) != 0) continue;
    names.push_back(name);
    EXPECT_EQ(panel.page->GetID(), Key32(panel.name)) << "the page's id is the key of the name";
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"TestDebug", L"TestUI", L"TestBuilder", L"TestDocumentation",
                                              L"TestLater", L"TestEarlier", L"Test\u00dcber"}));
  for (unsigned int i = 1; i < panels.GetSize(); ++i) EXPECT_LE(panels[i - 1].order, panels[i].order);
  EXPECT_GE(gCalls.size(), 8u) << "every registered panel is asked for its page";
  for (const auto& call : gCalls) {
    EXPECT_EQ(call.first, &settings);
    EXPECT_EQ(call.second, &sheet);
  }
}

TEST_F(ConsolePanelTest, AWideNameIsKeyedOverItsCharacters) {
  Data::Dynamic settings;
  const Array<ConsolePanel> panels =
      CreateConsolePanels(settings, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance);
  const ConsolePanel& last = panels[panels.GetSize() - 1];
  ASSERT_EQ(std::wstring(last.name.GetData(), last.name.GetSize()), L"Test\u00dcber");
  unsigned int djb2 = 5381;
  for (wchar_t c : std::wstring(L"Test\u00dcber")) djb2 = djb2 * 33u + static_cast<unsigned int>(c);
  EXPECT_EQ(last.page->GetID(), Key32(djb2));
  EXPECT_NE(last.page->GetID(), Key32("Test\xc3\x9c"
                                      "ber"))
      << "not the key of its UTF-8 bytes";
}

}  // namespace
}  // namespace Vantor::IDE::Detail

/*
 * Checks static data of the views: their class records, their shared texts and the registration of
 * the pad's layer kind. The records are compared in a loop with a table of expected names, parents
 * and type indices, while their keys are compared with hashes computed in Python, so an error in
 * the framework's own hash cannot confirm itself. The tests share no state and need no view to be
 * created.
 */
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/ListedLayerKinds.h"
#include "framework/gui/widgets/Split.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/PresetMenu.h"
#include "instrument/ui/TransportView.h"
#include "instrument/ui/ViewTexts.h"
#include "instrument/ui/XyPadImpl.h"
#include "instrument/ui/tests/ViewResourcesTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The class records of the views that have their own, and the texts the
// views share.

namespace Plexa::Testing {
namespace {

using Vantor::Key32;
using Vantor::ObjectClass;

/// djb2 of name by an independent tool.
unsigned int Djb2(const std::string& name) {
  // The program prints the name, a space and eight hex digits; reading from after the last space
  // also works for names with spaces. The name goes into single quotes for the shell, so it must
  // not contain one.
  const std::string out = RunPython(kDjb2Program, "'" + name + "'");
  return static_cast<unsigned int>(std::stoul(out.substr(out.rfind(' ') + 1), nullptr, 16));
}

// Holds references to the records themselves, so the parent can be compared by address.
struct Record {
  const ObjectClass& record;
  const char* name;
  const ObjectClass& parent;
  unsigned int typeIndex;
};

TEST(ViewRecords, EachRecordNamesItsClassAndParent) {
  const Record records[] = {
      {MainView::kObjectType, "MainView", Vantor::GLX::Split::kObjectType, Vantor::RunTimeTypeIndex<MainView>::value},
      {PresetMenu::kObjectType, "PresetMenu", Vantor::GLX::Object::kObjectType,
       Vantor::RunTimeTypeIndex<PresetMenu>::value},
      {TransportView::kObjectType, "Plexa::TransportView", Vantor::GLX::Object::kObjectType,
       Vantor::RunTimeTypeIndex<TransportView>::value},
  };
  for (const Record& r : records) {
    EXPECT_EQ(std::string(r.record.GetName()), r.name);
    EXPECT_EQ(r.record.GetParent(), &r.parent) << r.name;
    EXPECT_EQ(r.record.GetKey(), Key32(Djb2(r.name))) << r.name;
    EXPECT_EQ(r.record.GetTypeIndex(), r.typeIndex) << r.name;
    EXPECT_NE(r.typeIndex, 0u) << r.name;
  }
  EXPECT_NE(Vantor::RunTimeTypeIndex<MainView>::value, Vantor::RunTimeTypeIndex<PresetMenu>::value);
  EXPECT_NE(Vantor::RunTimeTypeIndex<PresetMenu>::value, Vantor::RunTimeTypeIndex<TransportView>::value);
}

std::string Of(Vantor::WStringView text) { return Narrow(text); }

TEST(ViewTexts, SharedTextsHoldTheirWords) {
  EXPECT_EQ(Of(kPlexaHintsTxt), "plexa-hints.txt");
  EXPECT_EQ(Of(kEditedSuffix[0]), "") << "a name that matches what is stored gets nothing";
  // Index 0 is for an unchanged name and index 1 for an edited one; the suffix brings its own
  // space.
  EXPECT_EQ("Preset" + Of(kEditedSuffix[1]), "Preset *");
  EXPECT_EQ(Of(PresetMenu::kNew), "New");
  EXPECT_EQ(Of(Detail::kAssignmentPrefix[0]) + "|" + Of(Detail::kAssignmentPrefix[1]), "CC|P");
  EXPECT_EQ(Of(Detail::kUnlimited), "Unlimited");
  EXPECT_EQ(Of(Detail::kPlayNote), "Play Note");
  EXPECT_EQ(Of(kEnable[0]) + "Loop", "Disable Loop");
  EXPECT_EQ(Of(kEnable[1]) + "Loop", "Enable Loop");
  std::string notes;
  // Joining the names checks their number, order and spelling at once: a missing or swapped note
  // changes the string.
  for (Vantor::WStringView note : kNoteNames) notes += Of(note) + " ";
  EXPECT_EQ(notes, "C C# D D# E F F# G G# A A# B ");
}

TEST(ViewRecords, TheXyPadLayerKindIsListedOnceEnabledAheadOfTheToolkitsKinds) {
  const std::vector<std::string> kinds = Vantor::GLX::Testing::ListedLayerKinds();
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.front(), "XyPad") << "appended at start-up, before any library appends the toolkit's";
  // The front check alone would miss a second registration further down the list.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "XyPad"), 1);
  const Vantor::GLX::Detail::Layer::Class& kind = XyPadImpl::Layer::GetKind();
  EXPECT_EQ(kind.enabled, 1);
  EXPECT_EQ(kind.GetCreate(), &XyPadImpl::Layer::Create);
}

}  // namespace
}  // namespace Plexa::Testing

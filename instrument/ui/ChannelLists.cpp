/*
 * Sets up two toggling lists under one tab group and turns their selection messages into requests.
 * Arrange adds the tabs in enum order, so a Tab value is also its page index; ReadRequest tells
 * the lists apart by address.
 */
#include "instrument/ui/ChannelLists.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Text.h"

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;

/// What GetEventIndex answers for a message without an item.
constexpr unsigned int kNoIndex = 0xFFFFFFFFu;
// Indexed by Tab, so the order must follow kInputs = 0, kOutputs = 1; the lengths exclude the
// terminator.
constexpr Vantor::WStringView kTabNames[2] = {Vantor::WStringView(L"Inputs", 6), Vantor::WStringView(L"Outputs", 7)};

}  // namespace

ChannelLists::ChannelLists(const ORV::CSS& registry)
    : mTabs(new (Vantor::Heap{}) Tabs(registry)),
      mLists{new (Vantor::Heap{}) List(registry), new (Vantor::Heap{}) List(registry)} {}

ChannelLists::~ChannelLists() = default;

void ChannelLists::Arrange(GLX::Object& page, Tab shown) {
  for (const unsigned int tab : {kInputs, kOutputs}) {
    GetList(tab == kOutputs).SetSelectionMode(GLX::AbstractList::kToggle);
    mTabs->AddItem_(mTabs->GetTabStyle(), kTabNames[tab], *mLists[tab]);
  }
  mTabs->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mTabs->SetParent(page);
  mTabs->GetPages().SetIndex(shown);
}

bool ChannelLists::ReadRequest(const GLX::Object& source, GLX::Msg& msg, Request& request) const {
  if (msg.GetID() != GLX::MsgID::kListSelect) return false;
  // GetList gives the scrolled Vector, so a message whose source is the scroller around it is
  // refused.
  if (&source != &GetList(false) && &source != &GetList(true)) return false;
  const unsigned int index = GLX::GetEventIndex(msg, GLX::MsgID::kListSelect);
  if (index == kNoIndex) return false;
  // A message without kState reads as false, a deselect; the earlier returns leave request
  // untouched.
  request = {&source == &GetList(true), index,
             Vantor::Data::Detail::Setter<bool>::Get(msg, GLX::Property::kState, false)};
  return true;
}

GLX::Object& ChannelLists::MakeItem(const ORV::CSS& registry, Vantor::WStringView text) {
  return *new (Vantor::Heap{}) Item(registry, text, GLX::Text::kClipRight);
}

}  // namespace Plexa

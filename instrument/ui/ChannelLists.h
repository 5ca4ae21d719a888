#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/TabGroup.h"
#include "framework/gui/widgets/Vector.h"
#include "shell/CSS.h"
#include "shell/StyledType.h"

namespace Plexa {

/// The tabs "Inputs" and "Outputs" of the device pages, each over a list of
/// names in which a click toggles one item. The owning page answers the
/// lists' selection requests and refreshes them from the host with Show;
/// the lists keep no state of their own beyond their selection. Main thread
/// only.
class ChannelLists {
 public:
  using Tabs = ORV::StyledType<Vantor::GLX::TabGroup, 2>;
  using List = ORV::StyledType<Vantor::GLX::ScrollerType<Vantor::GLX::Vector>, 0>;
  using Item = ORV::StyledType<Vantor::GLX::Label, 6>;

  /// The tab of each direction.
  enum Tab : unsigned int { kInputs = 0, kOutputs = 1 };
  /// A list's request to select or deselect one item.
  struct Request {
    bool output;
    unsigned int index;
    bool state;
  };

  /// Tabs and lists styled by registry; nothing is placed yet.
  explicit ChannelLists(const ORV::CSS& registry);
  ~ChannelLists();

  ChannelLists(const ChannelLists&) = delete;
  ChannelLists& operator=(const ChannelLists&) = delete;

  Tabs& GetTabs() const noexcept { return *mTabs; }
  Vantor::GLX::Vector& GetList(bool output) const noexcept { return mLists[output]->GetScrolled(); }

  /// The page's first attach: both lists toggle, both tabs are added, the
  /// tab group goes into page and shows the tab shown.
  void Arrange(Vantor::GLX::Object& page, Tab shown);
  /// Reads msg into request when it is a ListSelect from one of the lists
  /// with an item index; false for any other message or source.
  bool ReadRequest(const Vantor::GLX::Object& source, Vantor::GLX::Msg& msg, Request& request) const;

  /// Gives the list of a direction count items, deselects them all and
  /// selects, ascending, each index for which enabled(index) is true. The
  /// caller answers the requests this makes.
  template <class Enabled>
  void Show(bool output, unsigned int count, Enabled enabled) {
    Vantor::GLX::Vector& list = GetList(output);
    list.SetNumItem(count);
    list.SelectNone();
    for (unsigned int index = 0; index < count; ++index)
      if (enabled(index)) list.Select(index);
  }

  /// A new list item showing text, for a list's create callback.
  static Vantor::GLX::Object& MakeItem(const ORV::CSS& registry, Vantor::WStringView text);

 private:
  Vantor::Reference<Tabs, false> mTabs;
  Vantor::Reference<List, false> mLists[2];
};

}  // namespace Plexa

#pragma once

#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/AbstractBehaviour.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/TabGroup.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// What a user opens in a view by hand, opened by a test: every popup's menu, the context menu of every
// object that has one, each with its submenus, and every page of every tab group. Each step runs the
// frames it needs through the caller's frame function.

namespace Plexa::Testing {

/// The misses the framework's sheet has by design, each by its path as the record shows it: rows of the
/// views' style table that no view takes.
inline constexpr const char* kUnusedStyleRows[] = {
    // The submenu row, which the Parts give by its key alone.
    "menu > $310da9b3",
    // The shop's row under the Nimbus extensions.
    "Nimbus > Extensions > $1f5c8c7c",
};

class ViewSweep {
 public:
  using Object = Vantor::GLX::Object;
  using Node = Vantor::GLX::Core::Object;
  using Weak = Vantor::Detail::WeakReference<Node>;

  explicit ViewSweep(std::function<void()> frame) : mFrame(std::move(frame)) {}

  /// Every object below root, each held weakly: a step may end any of them.
  static std::vector<Weak> Below(Node& root) {
    std::vector<Weak> all;
    std::function<void(Node&)> walk = [&](Node& at) {
      for (Node* child = at.GetFirst(); child; child = child->GetNext()) {
        all.emplace_back(child);
        walk(*child);
      }
    };
    walk(root);
    return all;
  }

  /// Opens and closes the menu of every popup below root.
  void Popups(Node& root) {
    for (const Weak& weak : Below(root)) {
      if (Vantor::GLX::Core::IsNull(*weak.Get())) continue;
      auto& object = static_cast<Object&>(*weak.Get());
      Vantor::Object* found = nullptr;
      object.OnQueryObject(Vantor::Address::Of<Vantor::GLX::Detail::AbstractBehaviour>(Vantor::GLX::kPopupKey), found);
      if (!found || !found->IsA<Vantor::GLX::PopupBehaviour>()) continue;
      auto& popup = static_cast<Vantor::GLX::PopupBehaviour&>(*found);
      ++popups;
      popup.Open();
      mFrame();
      if (Object* menu = Vantor::Data::Detail::Setter<Object>::Get(object, Vantor::GLX::Property::kMenu))
        if (menu->IsA<Vantor::GLX::Menu>()) SubMenus(static_cast<Vantor::GLX::Menu&>(*menu), 0);
      popup.Close();
      mFrame();
    }
  }

  /// A right press on every object below root but the buttons (a right press on a button presses it); each
  /// context menu one opens is shown, then closed.
  void ContextMenus(Node& root) {
    for (const Weak& weak : Below(root)) {
      if (Vantor::GLX::Core::IsNull(*weak.Get()) || weak.Get()->IsA<Vantor::GLX::Button>()) continue;
      Vantor::Data::Dynamic data;
      Vantor::Data::Detail::Setter<bool>::Set(data, Vantor::GLX::Property::kRmb, true);
      Vantor::GLX::Event::Emit(static_cast<Object&>(*weak.Get()), Vantor::GLX::MsgID::kMouseDown, std::move(data));
      if (!Vantor::GLX::ContextMenu::st_self) continue;
      ++contextMenus;
      mFrame();
      if (Vantor::GLX::ContextMenu* menu = Vantor::GLX::ContextMenu::st_self) SubMenus(*menu, 0);
      Vantor::GLX::CloseContextMenu();
      mFrame();
    }
  }

  /// Clicks each tab of every tab group below root, opening the popups of each page.
  void Tabs(Node& root) {
    for (const Weak& weak : Below(root)) {
      if (Vantor::GLX::Core::IsNull(*weak.Get()) || !weak.Get()->IsA<Vantor::GLX::TabGroup>()) continue;
      auto& group = static_cast<Vantor::GLX::TabGroup&>(*weak.Get());
      for (unsigned int i = 0; i < group.GetTabCount(); ++i) {
        Vantor::GLX::Event::Emit(group.GetTab(i), Vantor::GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
        ++tabs;
        mFrame();
        mFrame();
        Popups(group.GetPages());
      }
    }
  }

  /// All three below root.
  void All(Node& root) {
    Tabs(root);
    Popups(root);
    ContextMenus(root);
  }

  /// The misses noted since the last call, each as its kind and text, but those a path of allowed
  /// begins (the misses the Parts ask for); the record is cleared, so a miss is taken once.
  template <std::size_t N>
  static std::vector<std::string> TakeMisses(const char* const (&allowed)[N]) {
    std::vector<std::string> misses;
    Vantor::GLX::Detail::StyleMisses& record = Vantor::GLX::library->GetStyleMisses();
    for (const Vantor::GLX::Detail::StyleMisses::Miss& miss : record.Get()) {
      const std::string text(miss.text.GetData(), miss.text.GetSize());
      const bool listed = std::any_of(std::begin(allowed), std::end(allowed), [&](const char* path) {
        const std::string begins(path);
        return text.compare(0, begins.size(), begins) == 0 &&
               (text.size() == begins.size() || text[begins.size()] == ' ');
      });
      if (listed) continue;
      misses.push_back(miss.kind.Empty() ? text : std::string(miss.kind.GetData(), miss.kind.GetSize()) + " " + text);
    }
    record.Clear();
    return misses;
  }

  /// What the sweep opened, so a test knows it reached something.
  int popups = 0;
  int contextMenus = 0;
  int tabs = 0;

 private:
  /// Opens each submenu of menu, a few levels deep.
  void SubMenus(Vantor::GLX::Menu& menu, int depth) {
    if (depth > 3) return;
    for (Node* entry = menu.GetContent().GetFirst(); entry; entry = entry->GetNext()) {
      auto& item = static_cast<Object&>(*entry);
      if (!Vantor::GLX::MenuImpl::GetSubMenu(item) || !menu.OpenSubMenu(item)) continue;
      mFrame();
      if (Vantor::GLX::MenuImpl* sub = Vantor::GLX::MenuImpl::GetSubMenu(item)) SubMenus(*sub, depth + 1);
    }
  }

  std::function<void()> mFrame;
};

}  // namespace Plexa::Testing

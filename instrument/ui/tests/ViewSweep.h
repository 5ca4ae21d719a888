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

  /// Opens and closes the menu of every popup below root. A frame may end the popup, its menu or the view
  /// around them (a library's rescan rebuilds its forms): each is held weakly and looked up again after
  /// every frame, and a popup that went is left.
  void Popups(Node& root) {
    for (const Weak& weak : Below(root)) {
      if (!PopupOf(weak)) continue;
      ++popups;
      PopupOf(weak)->Open();
      const Weak opened(MenuOf(weak));
      mFrame();
      const Weak menu(Gone(weak) ? opened.Get() : MenuOf(weak));
      if (!Gone(menu) && menu.Get()->IsA<Vantor::GLX::Menu>()) SubMenus(menu);
      // A menu whose popup went first stays open on the foreground.
      if (Vantor::GLX::PopupBehaviour* popup = PopupOf(weak))
        popup->Close();
      else if (!Gone(menu))
        menu.Get()->Detach();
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
      if (Vantor::GLX::ContextMenu* menu = Vantor::GLX::ContextMenu::st_self) SubMenus(Weak(menu));
      Vantor::GLX::CloseContextMenu();
      mFrame();
    }
  }

  /// Clicks each tab of every tab group below root, opening the popups of each page.
  void Tabs(Node& root) {
    for (const Weak& weak : Below(root)) {
      if (Gone(weak) || !weak.Get()->IsA<Vantor::GLX::TabGroup>()) continue;
      for (unsigned int i = 0; !Gone(weak) && i < Group(weak).GetTabCount(); ++i) {
        Vantor::GLX::Event::Emit(Group(weak).GetTab(i), Vantor::GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
        ++tabs;
        mFrame();
        mFrame();
        if (!Gone(weak)) Popups(Group(weak).GetPages());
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
  /// Whether the object held went: a frame ended it.
  static bool Gone(const Weak& weak) { return Vantor::GLX::Core::IsNull(*weak.Get()); }
  static Vantor::GLX::TabGroup& Group(const Weak& weak) { return static_cast<Vantor::GLX::TabGroup&>(*weak.Get()); }
  /// The popup behaviour of the object held, or null when it went or has none.
  static Vantor::GLX::PopupBehaviour* PopupOf(const Weak& weak) {
    if (Gone(weak)) return nullptr;
    Vantor::Object* found = nullptr;
    weak.Get()->OnQueryObject(Vantor::Address::Of<Vantor::GLX::Detail::AbstractBehaviour>(Vantor::GLX::kPopupKey),
                              found);
    return found && found->IsA<Vantor::GLX::PopupBehaviour>() ? static_cast<Vantor::GLX::PopupBehaviour*>(found)
                                                              : nullptr;
  }
  /// The menu the popup held has open, or null.
  static Node* MenuOf(const Weak& weak) {
    if (Gone(weak)) return nullptr;
    return Vantor::Data::Detail::Setter<Object>::Get(static_cast<Object&>(*weak.Get()), Vantor::GLX::Property::kMenu);
  }

  /// Opens each submenu of the menu held, a few levels deep, while the menu lasts.
  void SubMenus(const Weak& menu, int depth = 0) {
    if (depth > 3) return;
    for (const Weak& entry : Entries(static_cast<Vantor::GLX::Menu&>(*menu.Get()))) {
      if (Gone(menu) || Gone(entry)) return;
      auto& item = static_cast<Object&>(*entry.Get());
      if (!Vantor::GLX::MenuImpl::GetSubMenu(item) || !static_cast<Vantor::GLX::Menu&>(*menu.Get()).OpenSubMenu(item))
        continue;
      mFrame();
      if (Gone(entry)) continue;
      if (Vantor::GLX::MenuImpl* sub = Vantor::GLX::MenuImpl::GetSubMenu(static_cast<Object&>(*entry.Get())))
        SubMenus(Weak(sub), depth + 1);
    }
  }
  /// The entries of menu, each held weakly.
  static std::vector<Weak> Entries(Vantor::GLX::Menu& menu) {
    std::vector<Weak> entries;
    for (Node* entry = menu.GetContent().GetFirst(); entry; entry = entry->GetNext()) entries.emplace_back(entry);
    return entries;
  }

  std::function<void()> mFrame;
};

}  // namespace Plexa::Testing

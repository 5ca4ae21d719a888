#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/core/StaticItem.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"

namespace Vantor::IDE::Detail {

/// One panel of the IDE console, registered at program start by the unit
/// that holds it: its tab's name, the function that builds its page from the
/// shell's settings and the IDE style sheet, and its place among the tabs
/// (ascending). A create function that returns the null GUI object leaves
/// the panel out.
///
///   const ConsolePanelCtr gBuilder(L"Builder", &Builder::Create, -1);
class ConsolePanelCtr final : public Vantor::Detail::StaticItem<ConsolePanelCtr> {
 public:
  using CreateFn = Reference<GLX::Object> (*)(Data::Dynamic& settings, const GLX::StyleSheet& sheet);

  /// Appended to the registry; name must outlive it (a literal).
  ConsolePanelCtr(WStringView name, CreateFn create, int order) noexcept
      : mName(name), mCreate(create), mOrder(order) {}

  WStringView GetName() const noexcept { return mName; }
  CreateFn GetCreate() const noexcept { return mCreate; }
  int GetOrder() const noexcept { return mOrder; }

 private:
  WStringView mName;
  CreateFn mCreate;
  int mOrder;
};

/// A built panel: its order, its name and its page, whose id is the key of
/// the name (djb2 over the 32-bit characters).
struct ConsolePanel {
  int order;
  WStringView name;
  Reference<GLX::Object> page;
};

/// Builds the page of every registered panel and returns those that made
/// one in tab order: by order, and among equal orders the panel registered
/// later first.
Array<ConsolePanel> CreateConsolePanels(Data::Dynamic& settings, const GLX::StyleSheet& sheet);

}  // namespace Vantor::IDE::Detail

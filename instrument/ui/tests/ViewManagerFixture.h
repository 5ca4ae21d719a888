#pragma once

#include "framework/core/Array.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "instrument/ui/ViewManager.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "services/quarry/tests/DatabaseViewTesting.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Plexa::Nimbus::Testing {

/// A view manager of TManager on a database view of a test database holding
/// rows, the view and the manager under one holder, made after Base's set-up
/// (an AuditionViewTest) and let go before its tear-down. A subclass
/// registers its download classes after MakeManagedView.
template <class TManager, class Base>
class ViewManagerFixture : public Base {
 protected:
  void MakeManagedView(std::initializer_list<Quarry::Testing::ViewRow> rows) {
    database = new (Vantor::Heap{}) Quarry::Testing::PlainDatabase();
    for (const Quarry::Testing::ViewRow& row : rows) database->Add(row);
    view = Quarry::DatabaseView::Create(*database).Get();
    root = new (Vantor::Heap{}) Vantor::GLX::Testing::Holder();
    view->SetParent(*root);
    extension = new (Vantor::Heap{}) Quarry::Extension();
    manager = new (Vantor::Heap{}) TManager(*extension, *view);
    manager->SetParent(*root);
  }
  void TearDown() override {
    manager = nullptr;
    extension = nullptr;
    root = nullptr;
    view = nullptr;
    database = nullptr;
    Base::TearDown();
  }

  /// The bars of container that still carry their key (the others are leaving).
  static std::vector<Vantor::GLX::Object*> LiveBars(Vantor::GLX::Object& container) {
    std::vector<Vantor::GLX::Object*> bars;
    for (Vantor::GLX::Object* bar : ChildrenOf(container))
      if (ViewManager::GetBarKey(*bar) != Vantor::Key32(0u)) bars.push_back(bar);
    return bars;
  }
  static Vantor::CStringView View(const std::string& text) {
    return Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size()));
  }

  Vantor::Reference<Quarry::Testing::PlainDatabase, false> database;
  Vantor::Reference<Quarry::DatabaseView, false> view;
  Vantor::Reference<Vantor::GLX::Object, false> root;
  Vantor::Reference<Quarry::Extension, false> extension;
  Vantor::Reference<TManager, false> manager;
};

}  // namespace Plexa::Nimbus::Testing

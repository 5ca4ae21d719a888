#pragma once

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Geometry.h"
#include "instrument/ui/XyPad.h"

#include <string>
#include <vector>

// What the XY pad tests share: a module whose parameter component holds
// "Gain" (real 0 to 1, step 0.001), then "X" and "Y" (real 0 to 1, step
// 0.01), and an owner that writes down the value transactions it hears.

namespace Plexa::Testing {

/// A colour's components, "r,g,b,a", for comparing and printing.
inline std::string Rgba(const Vantor::GLX::Colour& colour) {
  return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," + std::to_string(colour.blue) + "," +
         std::to_string(colour.alpha);
}

/// The parameters of the pad's module, in index order.
enum : unsigned int { kGain, kX, kY, kXyParamCount };

/// Adds the module to network and returns its component.
inline Nodal::Param::Component& AddXyModule(Nodal::Network& network,
                                            Vantor::Array<Vantor::Reference<Nodal::Module>>& held) {
  using Nodal::Param::Properties;
  using Nodal::Testing::Document;
  Document& module = Nodal::Testing::Make<Document>(network);
  module.Attach(network.GetRoot().GetAccess(module.Edit()));
  auto& component = Nodal::Testing::Make<Nodal::Param::Component>(module.Edit(), Vantor::Key32("Params"));
  Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(kXyParamCount));
  const auto add = [&](const char* key, const wchar_t* name, float step) {
    allocation->AddParam(module.Edit(), 1, Vantor::Key32(key),
                         *new (Vantor::Heap{}) Properties(name, 0.0f, 1.0f, step, 0.0f, *Nodal::kAsReal, 1));
  };
  add("Gain", L"Gain", 0.001f);
  add("X", L"X", 0.01f);
  add("Y", L"Y", 0.01f);
  component.Populate(module.Edit(), *allocation);
  held.Append(Vantor::Reference<Nodal::Module>(module));
  return component;
}

/// The pad's owner: every value-transaction stage it hears, in order, as
/// "begin", "perform" and "end", and the cell menus as "menu x,y". It
/// has no layout: the pad keeps the place the test gives it.
class PadOwner final : public Vantor::GLX::Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override {
    static const char* const kStages[] = {"begin", "perform", "end", "cancel"};
    const Vantor::GLX::Transaction stage = Vantor::GLX::IsTransaction(msg);
    if (stage != Vantor::GLX::kNoTransaction) {
      heard.emplace_back(kStages[stage]);
      return true;
    }
    if (msg.GetID() == XyPad::kCellMenu) {
      using Vantor::Data::Detail::Setter;
      menu = Setter<Vantor::GLX::Object>::Get(msg, Vantor::Key32("menu"));
      heard.push_back("menu " + std::to_string(Setter<unsigned int>::Get(msg, Vantor::Key32("x"), 99)) + "," +
                      std::to_string(Setter<unsigned int>::Get(msg, Vantor::Key32("y"), 99)));
      return true;
    }
    return Vantor::GLX::Object::OnMessage(source, msg);
  }

  std::vector<std::string> heard;
  Vantor::GLX::Object* menu = nullptr;
};

}  // namespace Plexa::Testing

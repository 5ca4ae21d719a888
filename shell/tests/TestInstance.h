#pragma once

#include "framework/core/Reference.h"
#include "framework/system/AudioPlugin.h"
#include "shell/Instance.h"

namespace ORV::Testing {

/// A host that is not an AudioPlugin (a shell library needs an instance,
/// the instance a host).
class BareHost final : public Vantor::System::Instance {};

/// The product of the shell tests: id 7, "Kerf" by "Orvane".
class TestInstance final : public ORV::Instance {
 public:
  static constexpr unsigned int kProductID = 7;

  explicit TestInstance(Vantor::System::Instance& host)
      : ORV::Instance(host, kProductID, Vantor::WStringView(L"Orvane"), Vantor::WStringView(L"Kerf"), true) {}

  Vantor::Reference<Vantor::Object> OnCreateEditor() override { return Vantor::Reference<Vantor::Object>(); }
};

/// A new test instance, the caller's to retain.
inline TestInstance& MakeInstance(Vantor::System::Instance& host) {
  return *new (Vantor::Heap{}) TestInstance(host);
}

}  // namespace ORV::Testing

#pragma once

#include "framework/core/StaticItem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/script/TBindings.h"

namespace Vantor::VM {

/// Bindings a unit above the runtime offers every host that builds script
/// environments beside the core library (the "Data", "File" and "System"
/// namespaces of the bindings unit). Each set lists itself at program start
/// from a constant of its unit; the program decides which sets exist by
/// what it links. Hosts with bindings of their own (the instrument) bind
/// them by name instead; these lists serve generic hosts: the script test
/// harness and its runner.
class BindingSet : public Vantor::Detail::StaticItem<BindingSet> {
 public:
  using Binder = void (*)(TBindings& environment, File::ResourcePool& pool);

  BindingSet(const char* name, Binder binder) noexcept : mName(name), mBinder(binder) {}

  const char* GetName() const noexcept { return mName; }
  void Bind(TBindings& environment, File::ResourcePool& pool) const { mBinder(environment, pool); }

  /// Binds every listed set, in the order they were listed.
  static void BindAll(TBindings& environment, File::ResourcePool& pool) {
    for (const BindingSet* set = GetFirst(); set; set = set->GetNext()) set->Bind(environment, pool);
  }

 private:
  const char* mName;
  Binder mBinder;
};

}  // namespace Vantor::VM

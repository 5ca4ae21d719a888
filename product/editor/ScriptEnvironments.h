#pragma once

#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/script/TBindings.h"
#include "instrument/engine/Class.h"

namespace Nodal {
class Network;
}
namespace Plexa::Engine {
class VantorVM;
}

// The names a user's script sees, by the context it runs in: a program and
// its processor are built against the script component's environments, a
// view against the bindings of a user-interface context. Kerf binds each
// view with MakeViewBindings; the documentation of the script names reads
// all three from MakeScriptEnvironments.

namespace Kerf::Editor {

/// The bindings of a user-interface context of vm: the shared names as a
/// program's, with the GUI's, bound for domain 2, then vm's own.
Vantor::Reference<Vantor::VM::TBindings> MakeViewBindings(Plexa::Engine::VantorVM& vm,
                                                          Vantor::File::ResourcePool& pool);

/// The three environments of a script component that runs nothing, made on
/// a network of their own: the names, types and signatures every
/// component's contexts get. Main thread.
class ScriptEnvironments {
 public:
  ScriptEnvironments();
  ~ScriptEnvironments();
  ScriptEnvironments(const ScriptEnvironments&) = delete;
  ScriptEnvironments& operator=(const ScriptEnvironments&) = delete;

  Vantor::VM::TBindings& GetProgram() const noexcept { return *mProgram; }
  Vantor::VM::TBindings& GetProcessor() const noexcept { return *mProcessor; }
  Vantor::VM::TBindings& GetView() const noexcept { return *mView; }

 private:
  /// The class of the one module on the network; it is listed among the
  /// engine classes only while the environments exist.
  Plexa::Engine::Class mClass;
  /// The libraries whose null objects the environments' references fall
  /// back to; the environments refer to the component, so they go before
  /// its network (the members' order).
  Vantor::Reference<Vantor::Object, false> mLibrary;
  Vantor::Reference<Vantor::Object, false> mNetworkLibrary;
  Vantor::Reference<Nodal::Network, false> mNetwork;
  Vantor::Reference<Vantor::VM::TBindings> mProgram;
  Vantor::Reference<Vantor::VM::TBindings> mProcessor;
  Vantor::Reference<Vantor::VM::TBindings> mView;
};

}  // namespace Kerf::Editor

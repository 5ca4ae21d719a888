#pragma once

#include "audio/network/DocumentModule.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/script/String.h"
#include "framework/script/TBindings.h"
#include "instrument/script/NodalVM.h"

// The script names of the instrument framework, and those of one script
// component. Bind runs once on each shared binding set, BindContextSpecific
// on each clone a component makes a context from; the domain alone decides
// what a context receives.
//
//   name                       domains  kind (namespace)
//   -------------------------  -------  -------------------------------------------------------------
//   kEventProcessorID          all      Key32 constant (Plexa): VantorVM::kClassID
//   kEmulatedClockTypeID       all      Key32 constant (Plexa): the emulated clock's class key
//   LFO                        all      shared, non-circular type (Plexa), encoded as three floats;
//                                       methods SetShape, GetShape, SetPhase, GetPhase
//   LFOLookup                  all      shared, non-circular type (Plexa); opCreate (LFO), methods
//                                       SetRange, Read
//   GetLabel                   1, 2     (Module) String: an instrument module's label, else empty
//   ---- BindContextSpecific, one component: --------------------------------------------------------
//   VantorVM                   1, 2     type (Plexa), not constructible, default instance the component
//   network, module, self      1, 2     named objects: its module's network, its module, itself
//   opInvoke                   1, 2     (VantorVM, Key32, Object) Object: the program's invoke handler
//   SetProperty                1, 2     (VantorVM, Key32, Object): stores, asks for re-connection
//   QueryProperty              1, 2     (VantorVM, Key32) Object: the stored object, else null
//   DisplayTime                2        (Grid, Int32) (Plexa): bar-and-beat labels on a grid
//   ClearProperty              1, 2     (VantorVM, Key32): removes, asks for nothing
//   Array@...::Properties      1, 2     the array of parameter descriptions
//   Populate                   1, 2     (ParameterSet, Array@...::Properties) (Nodal), on the module
//
// Properties live in the component's store at (type index of Vantor::Object,
// key), so a key holds one object of any type. The program's functions
// store and return objects themselves; a user interface's (domain 2) copy
// them into and out of the program's context through the types' copies,
// and a copy that fails logs "cross-context copy failed" on VM::log. They
// find the program's context when they are called, so a program set after
// the user interface was bound is the one they reach.
//
// Bound data of Populate, 12 bytes:
//
//   offset  size  field
//   0       8     address of the component's module (Nodal::Module)
//   8       4     run-time type index of the array type's class
//
// The product is offered every binding set through its answer table,
// request kBindRequest, 12 bytes, little-endian:
//
//   offset  size  field
//   0       4     the domain (UInt32)
//   4       8     address of the Vantor::VM::TBindings being bound (UInt64)
//
// It may register names of its own there; its answer is dropped.

namespace Plexa::Engine {
class VantorVM;
}

namespace PlexaVM {

/// The request under which the product is offered each binding set.
inline constexpr Vantor::Key32 kBindRequest{0x6030ECDCu};

/// What BindCommon registered.
struct CommonTypes {
  Vantor::Key32 nameSpace;
  const Vantor::VM::Detail::Type* lfo = nullptr;
  const Vantor::VM::Detail::Type* lookup = nullptr;
};

/// The names of every domain, in the order of the table above. Raises the
/// binder's "Bind" error when a type it needs is not registered.
CommonTypes BindCommon(Vantor::VM::TBindings& environment);
/// The audio network's library (NodalVM::Bind), BindCommon, GetLabel for a
/// program or user interface (domain AND 3), then the offer to the product.
void Bind(NodalVM::Domain domain, Vantor::VM::TBindings& environment);
/// The names of vm for a program or a user interface (domain AND 3; user
/// interface: domain AND 2); nothing for any other domain. The network and
/// module types, and for a user interface "Grid", must be registered.
void BindContextSpecific(NodalVM::Domain domain, Vantor::VM::TBindings& environment, Plexa::Engine::VantorVM& vm);

/// The label of an instrument-framework module (Plexa::GetLabel without a
/// fallback) as a new String; the shared empty String for any other module.
Vantor::Reference<Vantor::VM::String> GetLabel(Nodal::Module& module);

}  // namespace PlexaVM

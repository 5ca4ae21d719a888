#pragma once

#include "framework/core/Key.h"
#include "framework/script/TBindings.h"
#include "instrument/script/NodalVM.h"

// The names program scripts (every domain but the processor's) use to walk
// and edit the audio network, registered in three runs so that the
// parameter names fall in between them in their fixed order:
//
//   BindNetworks       Network (a script-made one is empty), GetDefaultStream,
//                      GetVariable; Module (null object, children and their
//                      foreach), Transaction; GetNetwork, GetClassID, Open,
//                      Save, GetFilename; Array@Nodal::Component,
//                      QueryComponent@T, QueryComponents@T, EnableComponent,
//                      DisableComponent
//   BindEventListener  Fn@(void,Nodal::Event), CreateEventListener
//   BindSamples        Sample (null object), its constructor from a path, GetPath
//
// Everything goes in nameSpace (the "Nodal" namespace) but the constructors
// and casts, the foreach pair and the template instances, which are global.

namespace NodalVM {

void BindNetworks(Vantor::VM::TBindings& environment, Vantor::Key32 nameSpace, const CommonTypes& common);
void BindEventListener(Vantor::VM::TBindings& environment, Vantor::Key32 nameSpace, const CommonTypes& common);
void BindSamples(Vantor::VM::TBindings& environment, Vantor::Key32 nameSpace);

}  // namespace NodalVM

#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "instrument/engine/AssignmentManager.h"
#include "instrument/engine/ParamAddress.h"

namespace Plexa {

/// The side pane that lists the instance's MIDI and automation assignments
/// and makes new ones. Controls open it on one parameter: SetView, then
/// Select, then StartMidiLearn or AssignAutomationID. Main thread.
class AssignmentEditor : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(AssignmentEditor, Vantor::GLX::Object, "Plexa::AssignmentEditor")
 public:
  using Type = Engine::AssignmentManager::Type;

  /// The instance's manager, whose assignments the editor shows.
  virtual Engine::AssignmentManager& GetManager() const = 0;
  /// Shows the list of type's assignments.
  virtual void SetView(Type type) = 0;
  /// Selects and reveals the row of address.
  virtual void Select(const Vantor::Reference<Engine::ParamAddress>& address) = 0;
  /// Arms learning: the next incoming controller is assigned to the
  /// selected address; the editor flashes while it waits.
  virtual void StartMidiLearn(bool flag) = 0;
  /// Gives the selected address, when it is the manager's module's and has
  /// no automation source yet, the next free automation id.
  virtual void AssignAutomationID(bool flag) = 0;
};

}  // namespace Plexa

#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "instrument/engine/AssignmentManager.h"
#include "instrument/engine/ParamAddress.h"

namespace Plexa {

class HintFile;

/// The side pane that lists every parameter of the instance's engine module
/// with its MIDI controller or automation slot, learns controllers from the
/// host input and hands out automation ids. Controls open it on one
/// parameter: SetView, then Select, then StartMidiLearn or
/// AssignAutomationID. Main thread.
class AssignmentEditor : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(AssignmentEditor, Vantor::GLX::Object, "Plexa::AssignmentEditor")
 public:
  using Type = Engine::AssignmentManager::Type;

  /// An editor over manager whose filter toggle carries hints' "AsgnFilt";
  /// the caller owns it.
  static Vantor::Reference<AssignmentEditor> Create(Engine::AssignmentManager& manager, const HintFile& hints);

  /// The instance's manager, whose assignments the editor shows.
  virtual Engine::AssignmentManager& GetManager() const = 0;
  /// Selects and reveals the row of address, which becomes the selected parameter.
  virtual void Select(const Vantor::Reference<Engine::ParamAddress>& address) = 0;
  /// No selected parameter; the rows keep their look.
  virtual void Deselect() = 0;
  /// Shows the assignments of type; another type also ends learning.
  virtual void SetView(Type type) = 0;
  /// Arms learning: the next incoming controller is assigned to the
  /// selected parameter, and with keep every further one to the next; the
  /// "Learn" button flashes while it waits.
  virtual void StartMidiLearn(bool keep) = 0;
  /// Gives the selected parameter, unless it has one, the next free
  /// automation id; advance then selects the next parameter of its set.
  virtual void AssignAutomationID(bool advance) = 0;
  /// One byte: bit 0 the view, bit 1 the filter toggle.
  virtual void Encode(Vantor::Data::Encoder& encoder) const = 0;
  virtual void Decode(Vantor::Data::Decoder& decoder) = 0;
};

}  // namespace Plexa

#pragma once

#include "audio/dsp/Atomic.h"
#include "audio/network/ParamComponent.h"
#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Object.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/State.h"
#include "framework/core/Tuple.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/engine/ParamAddress.h"
#include "instrument/engine/ParamRef.h"

#include <cstdint>

namespace Nodal {
class Network;
namespace Core {
class Access;
}
}  // namespace Nodal

namespace ORV {
class Instance;
}

namespace Plexa::Engine {

class Module;

/// Connects outside controls to the instrument's parameters for one plug-in
/// instance, in two independent sets:
///
/// - type 0, MIDI learn: a control change of one controller on one channel
///   drives a parameter, whose value is echoed back to the controller as a
///   control change whenever it changes;
/// - type 1, host automation: host parameter slot n drives a parameter;
///   edits of it in the user interface reach the host as automation
///   gestures, and the host asks for the slot's name and value.
///
/// Edits go to a private copy of the tables; the main timer's next tick
/// publishes it to the audio thread and host threads (Decode, and the reset
/// of the instance's state, publish at once). The type-0 set is stored with the engine module's preset, the
/// type-1 set with the instance's state (AssignmentSet.h has the encoding).
///
/// The plug-in instance creates one for its engine module, calls
/// ProcessNetwork for every block on the audio thread and forwards its host
/// parameter slots; hosts may ask for names and values from their own
/// threads. Everything else runs on the main thread.
class AssignmentManager : public Vantor::Object,
                          public Vantor::State,
                          public Vantor::Signal<Nodal::Param::Notification, Nodal::Param::Component&, unsigned int> {
  VANTOR_OBJECT_CLASS(AssignmentManager, Vantor::Object, "Plexa::Engine::AssignmentManager")
 public:
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;
  struct Source;
  /// A parameter's live reference, its last normalised value as sent to or
  /// received from the other side, and its persistent address.
  using Entry = Vantor::Tuple<ParamRef, DSP::Atomic<float>, Vantor::Reference<ParamAddress>>;
  using Assignments = Vantor::Sequence<Source, Entry>;
  /// The two sets, by type, each sorted by source; never changed once published.
  using Table = Vantor::ObjectOf<Vantor::Tuple<Assignments, Assignments>>;
  using EventBuffer = Vantor::System::AudioPlugin::EventBuffer;

  enum Type : unsigned int { kMidiController = 0, kHostAutomation = 1 };

  /// The type-1 set in the instance's state.
  static constexpr Vantor::Key32 kAutomationAssignmentsKey{0x99C9BFC9u};
  /// The type-0 set in the engine module's property set.
  static constexpr Vantor::Key32 kMidiAssignmentsKey{0x9F78274Bu};
  /// Both sets of an older instance state: read once, then removed.
  static constexpr Vantor::Key32 kLegacyAssignmentsKey{0x68224339u};
  /// The events one block can send back.
  static constexpr unsigned int kMaxFeedbackEvents = 64;

  /// The manager of instance's engine module (the module of engine), for
  /// count host parameter slots. Its sets are empty until the instance's
  /// state and the preset fill them.
  static Vantor::Reference<AssignmentManager> Create(ORV::Instance& instance, Nodal::Core::Access& engine,
                                                     std::uint8_t count);

  /// The engine module whose parameters the addresses name.
  virtual Module& GetModule() const noexcept = 0;
  virtual unsigned int GetNumParameter() const noexcept = 0;
  /// The published set of type: edits show here from the next tick on.
  virtual const Assignments& GetAssignments(unsigned int type) const noexcept = 0;
  virtual std::uint32_t GetEditCount(unsigned int type) const noexcept = 0;
  /// The first source (in source order) of type that drives address; null when none.
  virtual const Source* GetSource(unsigned int type, const ParamAddress& address) const noexcept = 0;
  /// The published entry of source; null when none.
  virtual const Entry* GetDestination(unsigned int type, Source source) const noexcept = 0;
  /// Makes source drive the parameter at address, which then has no other
  /// source of that type; nothing when source or address is not valid.
  virtual void Assign(Source source, const Vantor::Reference<ParamAddress>& address) = 0;
  virtual void Unassign(Source source) = 0;
  /// Controllers 0-127 on channels 0-15; slots below the parameter count.
  virtual bool IsValid(Source source) const noexcept = 0;
  /// The slot's name for the host: the assigned parameter's, else "{P007}"
  /// for slot 7. Any thread.
  virtual void GetParameterInfo(std::uint8_t slot, Vantor::CString& text) const = 0;
  /// The slot's normalised value: the assigned parameter's, else what the
  /// host last set (0 until then). Any thread.
  virtual float GetParameterValue(std::uint8_t slot) const noexcept = 0;
  /// A host write outside processing; not clamped. Any thread.
  virtual void SetParameterFromHost(std::uint8_t slot, float value) noexcept = 0;
  /// Empties the set of type; type 1 then takes the default map: the real
  /// parameters of the module's parameter sets, in order, on slots 0, 1, ...
  virtual void Reset(unsigned int type) = 0;
  /// Replaces the set of type with a stored one and publishes it, with the
  /// stored edit count: a restore is no edit, so a set written again reads
  /// back as the same bytes. A set of another type leaves the set empty; one
  /// of another version, empty with the stored edit count.
  virtual void Decode(unsigned int type, Vantor::Data::Decoder& decoder) = 0;
  /// Writes the published set of type, without the entries whose parameters
  /// are gone (the next tick drops them).
  virtual void Encode(unsigned int type, Vantor::Data::Encoder& encoder) const = 0;
  /// One block (audio thread: no lock, no allocation): the incoming
  /// controller and parameter events are applied, the network runs, and the
  /// learned parameters that changed go back as control changes after what
  /// the host output wrote, at most kMaxFeedbackEvents in all; those left
  /// over go in the next block.
  virtual void ProcessNetwork(Nodal::Network& network, unsigned int frames, const EventBuffer& in,
                              EventBuffer& out) noexcept = 0;
};

/// One outside control, as a little-endian 32-bit word:
///
///   bits   meaning
///   -----  --------------------------------------------------------------
///   0-7    type: 0 MIDI controller, 1 host automation
///   8-15   0
///   16-23  MIDI channel 0-15 (type 0); 0 (type 1)
///   24-31  controller number 0-127 (type 0); host parameter slot (type 1)
///
/// Ordered as an unsigned number.
struct AssignmentManager::Source {
  constexpr Source() noexcept = default;
  constexpr explicit Source(std::uint32_t word) noexcept : value(word) {}
  /// A controller on a channel.
  constexpr Source(unsigned int channel, unsigned int controller) noexcept
      : value((controller & 0xFFu) << 24 | (channel & 0xFFu) << 16) {}
  /// A host parameter slot.
  static constexpr Source Slot(unsigned int slot) noexcept { return Source((slot & 0xFFu) << 24 | kHostAutomation); }

  constexpr unsigned int GetType() const noexcept { return value & 0xFFu; }
  constexpr unsigned int GetChannel() const noexcept { return (value >> 16) & 0xFFu; }
  /// The controller number (type 0) or the slot (type 1).
  constexpr unsigned int GetNumber() const noexcept { return value >> 24; }

  friend constexpr bool operator==(Source a, Source b) noexcept { return a.value == b.value; }
  friend constexpr bool operator<(Source a, Source b) noexcept { return a.value < b.value; }

  std::uint32_t value = 0;
};

}  // namespace Plexa::Engine

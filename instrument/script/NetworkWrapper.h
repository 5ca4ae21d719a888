#pragma once

#include "audio/network/DocumentNetwork.h"
#include "framework/script/Context.h"
#include "framework/script/FnObject.h"
#include "instrument/script/Events.h"

// What program scripts do with a network: read its variables and default
// streams, and hear its MIDI input through a listener on the host input
// that calls a script function with one event per message, on the main
// thread.

namespace NodalVM {

class NetworkWrapper {
 public:
  /// The key that names the stereo audio stream; the key of "Event" names
  /// the event stream.
  static constexpr Vantor::Key32 kStereoKind{"Stereo"};
  static constexpr Vantor::Key32 kEventKind{"Event"};
  static_assert(kStereoKind.GetValue() == 0xD1E7A017u && kEventKind.GetValue() == 0x0D220BE7u);

  /// The network's one stream of the kind, else (another key, or a network
  /// that registered no such stream) the null stream.
  static Nodal::Core::Stream& GetDefaultStream(Nodal::Core::Network& network, Vantor::Key32 kind);
  /// The variable stored under key; all 32 bits zero when it was never set.
  static DSP::Integral32 GetVariable(Nodal::Core::Network& network, Vantor::Key32 key);

  /// Attaches to the network's host input a listener that calls function in
  /// context with one Event per MIDI word; answers it with one reference.
  /// Without a host input (or on a network that is not a document network)
  /// the listener never fires.
  static Vantor::Object& CreateEventListener(Vantor::VM::Context& context, Nodal::Core::Network& network,
                                             Vantor::VM::Detail::FnObject& function);
  /// The event of one MIDI word (status in bits 0..7, data in 8..15 and
  /// 16..23), the channel ignored: note off and note on at velocity 0 are a
  /// Release, note on a Trigger of velocity / 127, a control change a
  /// Controller of value / 127; any other message leaves the event Null.
  static void Translate(unsigned int word, Event& event) noexcept;
};

}  // namespace NodalVM

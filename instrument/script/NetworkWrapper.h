#pragma once

#include "audio/network/DocumentNetwork.h"
#include "framework/script/Context.h"
#include "framework/script/FnObject.h"
#include "instrument/script/Events.h"

// Scripts hearing a network's MIDI input: a listener on the host input that
// calls a script function with one event per message, on the main thread.

namespace NodalVM {

class NetworkWrapper {
 public:
  /// Attaches to the network's host input a listener that calls function in
  /// context with one Event per MIDI word; answers it with one reference.
  /// Without a host input the listener never fires.
  static Vantor::Object& CreateEventListener(Vantor::VM::Context& context, Nodal::Network& network,
                                             Vantor::VM::Detail::FnObject& function);
  /// The event of one MIDI word (status in bits 0..7, data in 8..15 and
  /// 16..23), the channel ignored: note off and note on at velocity 0 are a
  /// Release, note on a Trigger of velocity / 127, a control change a
  /// Controller of value / 127; any other message leaves the event Null.
  static void Translate(unsigned int word, Event& event) noexcept;
};

}  // namespace NodalVM

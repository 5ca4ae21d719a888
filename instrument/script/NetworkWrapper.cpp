/*
 * Carries host MIDI into scripts and answers their questions about a network. A Listener attached
 * to the host input turns each incoming word into an Event through Translate, pushes it on the
 * context's stack and calls the script function. Lookups that find nothing answer a null stream or
 * a zero value instead of failing.
 */
#include "instrument/script/NetworkWrapper.h"

#include "audio/network/ExtIn.h"
#include "audio/network/StereoStream.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"
#include "framework/script/Stack.h"
#include "instrument/script/NodalVM.h"

namespace NodalVM {

namespace {

// Velocity 127 scales to about 1 and 64 to about 0.504.
constexpr float kOneOver127 = 0.007874016f;

/// Where a listener waits when the network has no host input: never notified.
Vantor::Signal<unsigned int>& Unheard() {
  static Vantor::Signal<unsigned int> signal;
  return signal;
}

class Listener final : public Nodal::ExtIn::MidiListener {
 public:
  // The base wants a signal before any host input is known, so the listener starts on Unheard;
  // CreateEventListener attaches it to a real input afterwards.
  Listener(Vantor::VM::Context& context, Vantor::VM::Detail::FnObject& function)
      : Nodal::ExtIn::MidiListener(Unheard(), [this](unsigned int word) { Call(word); }),
        mContext(&context),
        mFunction(&function) {}

 private:
  void Call(unsigned int word) {
    Vantor::Reference<Event> event(new (Vantor::Heap{}) Event);
    NetworkWrapper::Translate(word, *event);
    // A count of its own for the length of the call: a script that drops the listener from inside
    // its function would otherwise free the function while it runs. After the call only locals are
    // used, for the same reason.
    const Vantor::Reference<Vantor::VM::Detail::FnObject> function(mFunction.Get());
    Vantor::VM::Detail::ValueStack& stack = mContext->GetStack();
    const unsigned int before = stack.GetSize();
    // The call takes the pushed reference over.
    event->Retain();
    Vantor::VM::Detail::Push(stack, static_cast<Vantor::Object*>(event.Get()));
    function->Call(*mContext);
    // Puts the stack back to its size before the push, so nothing piles up from message to
    // message.
    stack.SetSizeForOverwrite(before);
  }

  // A plain pointer that does not keep the context alive, so the context must outlive the
  // listener.
  Vantor::VM::Context* mContext;
  Vantor::Reference<Vantor::VM::Detail::FnObject> mFunction;
};

/// The network library's null stream; without the library, the script library's.
Nodal::Core::Stream& NullStream() noexcept {
  Nodal::Core::Stream* null = Vantor::Detail::NullInstance<Nodal::Core::Stream>::instance;
  return null ? *null : GetNullStream();
}

}  // namespace

void NetworkWrapper::Translate(unsigned int word, Event& event) noexcept {
  const unsigned int status = word & 0xF0u;
  const auto first = static_cast<std::int32_t>((word >> 8) & 0x7Fu);
  const auto second = static_cast<float>((word >> 16) & 0x7Fu);
  event.type = Nodal::kEventTypeNull;
  event.ivalue = 0;
  event.fvalue = 0.0f;
  // The word 0x003C90 is note 60 at velocity 0 and counts as a release; 0x403C90 triggers note 60
  // at 64 / 127.
  if (status == 0x80u || (status == 0x90u && second == 0.0f)) {
    event.type = Nodal::kEventTypeControlRelease;
    event.ivalue = first;
  } else if (status == 0x90u) {
    event.type = Nodal::kEventTypeControlTrigger;
    event.ivalue = first;
    event.fvalue = second * kOneOver127;
  } else if (status == 0xB0u) {
    event.type = Nodal::kEventTypeControlController;
    event.ivalue = first;
    event.fvalue = second * kOneOver127;
  }
}

Nodal::Core::Stream& NetworkWrapper::GetDefaultStream(Nodal::Core::Network& network, Vantor::Key32 kind) {
  const Vantor::ObjectClass* streamClass = kind == kStereoKind  ? &Nodal::StereoStream::kObjectType
                                           : kind == kEventKind ? &Nodal::EventStream::kObjectType
                                                                : nullptr;
  if (!streamClass) return NullStream();
  const Nodal::Core::Network::StreamClass* registered = network.FindStreamClass(*streamClass);
  Nodal::Core::Stream* stream = registered ? registered->Get<2>().Get() : nullptr;
  return stream ? *stream : NullStream();
}

DSP::Integral32 NetworkWrapper::GetVariable(Nodal::Core::Network& network, Vantor::Key32 key) {
  return network.GetVariable(key, DSP::Integral32(0));
}

Vantor::Object& NetworkWrapper::CreateEventListener(Vantor::VM::Context& context, Nodal::Core::Network& network,
                                                    Vantor::VM::Detail::FnObject& function) {
  auto* listener = new (Vantor::Heap{}) Listener(context, function);
  if (network.IsA<Nodal::Network>())
    if (auto* input = Nodal::RetrieveModule<Nodal::ExtIn>(static_cast<Nodal::Network&>(network)))
      input->AttachMidiListener(*listener);
  // This count belongs to the caller, who has to release it.
  listener->Retain();
  return *listener;
}

}  // namespace NodalVM

#pragma once

#include "audio/network/Network.h"
#include "framework/core/Array.h"
#include "framework/core/List.h"
#include "framework/core/Reference.h"

namespace Nodal::Core {

class Access;
class Module;
class Stream;

/// One connection point of a module, of one stream class. An output pin
/// feeds any number of destination pins, an input pin has at most one source.
/// The effective stream of a pin is the stream of the root of its source
/// chain. Edits mark the modules they touch; the next update of the network
/// re-parses. Main thread.
class Pin : public Vantor::Item<Pin, Vantor::ListPolicy<true, true>> {
  VANTOR_OBJECT_CLASS(Pin, Vantor::Object, "Nodal::Core::Pin")
 public:

  /// Appended to access's module's inputs or outputs with the class's default
  /// stream. Throws std::invalid_argument when the network has not
  /// registered the stream class.
  Pin(Access& access, const Vantor::ObjectClass& streamClass, bool input);
  /// Disconnects the pin and leaves its module.
  ~Pin() override;

  /// Connects destination to this pin, taking it from its previous source.
  /// False, changing nothing, when the stream classes differ.
  bool AddDestination(Access& access, Pin& destination);
  void RemoveSource(Access& access);
  void RemoveDestinations(Access& access);
  /// RemoveSource, then RemoveDestinations.
  void Disconnect(Access& access);
  /// Moves the pin to index in its module's list (past the end: to the
  /// end); pin order is the order of the streams the module sees.
  void SetIndex(Access& access, unsigned int index);
  /// Marks the pin's module.
  void Update() noexcept;

  Module& GetModule() const noexcept { return *mModule; }
  const Network::StreamClass& GetStreamClass() const noexcept { return *mStreamClass; }
  bool IsInput() const noexcept { return mInput; }
  /// The pin that feeds this one, or null.
  Pin* GetSource() const noexcept { return mSource; }
  const Vantor::Array<Pin*>& GetDestinations() const noexcept { return mDestinations; }
  /// The pin's own stream; a connected pin's own stream is never read.
  Stream& GetStream() const noexcept { return *mStream; }
  /// The stream of the root of the source chain.
  Stream& GetEffectiveStream() const noexcept;

 private:
  friend class Network;
  friend struct Network::Private;

  void ForgetSource() noexcept;

  Module* mModule;
  const Network::StreamClass* mStreamClass;
  bool mInput;
  Pin* mSource = nullptr;
  Vantor::Array<Pin*> mDestinations;
  Vantor::Reference<Stream> mStream;
};

}  // namespace Nodal::Core

namespace Nodal {

/// Removes every input (ClearInputs) or output (ClearOutputs) pin of
/// access's module; a pin nothing else holds dies, which disconnects it.
void ClearInputs(Core::Access& access);
void ClearOutputs(Core::Access& access);

/// A pin bound to the stream class T (Nodal::EventStream, Nodal::StereoStream).
template <class T>
class PinOf : public Core::Pin {
 public:
  PinOf(Core::Access& access, bool input) : Pin(access, T::kObjectType, input) {}

  T& GetEffectiveStream() const noexcept { return static_cast<T&>(Pin::GetEffectiveStream()); }
};

}  // namespace Nodal

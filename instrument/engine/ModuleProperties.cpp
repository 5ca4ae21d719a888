/*
 * Answers property queries about a module and offers helpers that count, collect and find its pins
 * and children. Most answers are worked out on request from the pin lists or the components, with
 * nothing cached here. Pins are told apart by the stream class they declare, through PinsOf and
 * Carries, which the category, the pin counts and the collected lists all share. Queries that
 * match no address here go on to the base class.
 */
#include "instrument/engine/ModulePrivate.h"

#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "framework/core/Checksum.h"
#include "instrument/engine/iModuleMetaData.h"

#include <algorithm>
#include <iterator>

namespace Plexa::Engine {

namespace {

const Nodal::Core::Module::PinList& PinsOf(const Nodal::Module& module, bool inputs) noexcept {
  return inputs ? module.GetInputs() : module.GetOutputs();
}

// Compares class identity, not ancestry: a pin whose declared class merely derives from
// streamClass does not match.
bool Carries(const Nodal::Core::Pin& pin, const Vantor::ObjectClass* streamClass) noexcept {
  return pin.GetStreamClass().Get<0>() == streamClass;
}

unsigned int CountPins(const Nodal::Module& module, bool inputs, const Vantor::ObjectClass* streamClass) noexcept {
  unsigned int count = 0;
  for (const Nodal::Core::Pin& pin : PinsOf(module, inputs)) count += Carries(pin, streamClass) ? 1 : 0;
  return count;
}

// The order of the tests decides for modules that fit several. One with event input, stereo input
// and stereo output is an audio generator, because the first test wins; one with event input and
// both kinds of output is too. A module that only sends events gets kNone.
ModuleCategory CategoryOf(const Nodal::Module& module) noexcept {
  const auto* events = &Nodal::EventStream::kObjectType;
  const auto* stereo = &Nodal::StereoStream::kObjectType;
  const bool eventsIn = CountPins(module, true, events) > 0;
  const bool eventsOut = CountPins(module, false, events) > 0;
  const bool stereoIn = CountPins(module, true, stereo) > 0;
  const bool stereoOut = CountPins(module, false, stereo) > 0;
  if (eventsIn && stereoOut) return ModuleCategory::kAudioGenerator;
  if (stereoIn && stereoOut) return ModuleCategory::kAudioProcessor;
  if (eventsIn && eventsOut) return ModuleCategory::kEventProcessor;
  return ModuleCategory::kNone;
}

/// The checksum of every component's state block, in list order.
std::uint64_t HashComponents(const Nodal::Module& module) {
  // All blocks go into one buffer that is hashed as a whole, so the same blocks in another order
  // count as different content. The components are encoded anew on every query.
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  for (const Nodal::Component& component : module.GetComponents()) component.Encode(encoder);
  return Vantor::Data::CalculateChecksum64(bytes.GetView());
}

}  // namespace

// An address joins a type with a key, and that type alone justifies the cast in its branch: value
// must point to a live object of exactly the type named in the address. A null value is ignored
// and does not reach the base class.
void Module::OnGetProperty2(Vantor::Address address, void* value) {
  if (!value) return;
  if (address == Vantor::Address::Of<ModuleCategory>(Vantor::Key32())) {
    *static_cast<ModuleCategory*>(value) = CategoryOf(*this);
  } else if (address == Vantor::Address::Of<Vantor::WString>(kClassNameProperty)) {
    *static_cast<Vantor::WString*>(value) = mClass->GetName();
  } else if (address == Vantor::Address::Of<Vantor::CStringView>(kModuleTypeProperty)) {
    // Asked of the module itself, so a derived module's category names it.
    ModuleCategory category = ModuleCategory::kNone;
    OnGetProperty2(Vantor::Address::Of<ModuleCategory>(Vantor::Key32()), &category);
    // The category may come from an override, so it is checked against the table; one outside it
    // gets entry 0, the empty name.
    const auto index = static_cast<unsigned int>(category);
    *static_cast<Vantor::CStringView*>(value) = index < std::size(Private::kCategories) ? Private::kCategories[index]
                                                                                        : Private::kCategories[0];
  } else if (address == Vantor::Address::Of<Vantor::Data::Dynamic>(Vantor::Key32())) {
    iModuleMetaData::Get().OnFill(*this, *static_cast<Vantor::Data::Dynamic*>(value));
  } else if (address == Vantor::Address::Of<std::uint64_t>(kChunkHashProperty)) {
    *static_cast<std::uint64_t*>(value) = HashComponents(*this);
  } else {
    Nodal::Module::OnGetProperty2(address, value);
  }
}

// Order of the result: event inputs, event outputs, other inputs, other outputs. The last two are
// what remains after the event pins, whatever their stream class. Each count has to fit in eight
// bits.
Vantor::Tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t> GetIO(const Nodal::Module& module) {
  const auto* events = &Nodal::EventStream::kObjectType;
  const auto count = [](unsigned int n) { return static_cast<std::uint8_t>(n); };
  const unsigned int eventsIn = CountPins(module, true, events);
  const unsigned int eventsOut = CountPins(module, false, events);
  return {count(eventsIn), count(eventsOut), count(module.GetInputs().GetCount() - eventsIn),
          count(module.GetOutputs().GetCount() - eventsOut)};
}

// Keeps the order of the pin list. The pointers are plain ones, good only while the module keeps
// those pins.
Vantor::Array<Nodal::Core::Pin*> CollectPins(Nodal::Module& module, bool inputs, const Vantor::ObjectClass* streamClass) {
  Vantor::Array<Nodal::Core::Pin*> pins;
  // PinsOf hands out const pins for both directions; the cast only gives back the access that the
  // caller's non-const module already allows.
  for (const Nodal::Core::Pin& pin : PinsOf(module, inputs))
    if (Carries(pin, streamClass)) pins.Append(const_cast<Nodal::Core::Pin*>(&pin));
  return pins;
}

// Looks at direct children only and returns the first match, or null. The class is tested before
// the cast because other kinds of network module can be children too.
Module* GetChildByID(const Module& parent, std::uint32_t uid) {
  for (Nodal::Core::Module& child : parent)
    if (child.IsA<Module>() && static_cast<Module&>(child).GetUID() == uid) return &static_cast<Module&>(child);
  return nullptr;
}

}  // namespace Plexa::Engine

/*
 * Carries a host's calls to an AudioUnit by two routes that share one table of selectors. On the
 * first, the host gets a zeroed block from the factory, calls Open to build the unit inside it,
 * fetches function pointers through Lookup and ends with Close, which frees the block. On the
 * second, each call arrives at one entry function with a selector and argument slots, and the unit
 * is a separate object whose pointer the host keeps in its own storage. Each table row is
 * generated from a single work function, so both routes run the same code. The idle function
 * stands apart and drives the main loop.
 */
#include "hosts/audiounit/AudioUnitEntry.h"

#include "framework/core/Constants.h"
#include "framework/system/Library.h"
#include "hosts/common/HostGLContext.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>

namespace Vantor::System {

using namespace AudioUnitV2;

namespace {

/// A null pointer where the selector needs one: the published parameter error.
constexpr OSStatus kParameterError = -50;

/// Whatever the product or the memory throws ends as an answer of the interface.
template <class Work>
OSStatus Guarded(Work&& work) noexcept {
  // Exceptions stop here because the callers are noexcept functions or C callbacks; one escaping a
  // noexcept function would end the process. The same code, kCannotOpen, comes back whichever
  // selector threw, so a host can see it from a render as well as from an open.
  try {
    return work();
  } catch (...) {
    return kCannotOpen;
  }
}

// The work of each selector, on the unit, with the selector's arguments.

OSStatus Nothing(AudioUnit&) { return kNoError; }

OSStatus GetPropertyInfo(AudioUnit& unit, std::uint32_t id, std::uint32_t scope, std::uint32_t element,
                         std::uint32_t* size, std::uint8_t* writable) {
  bool canWrite = false;
  std::uint32_t bytes = 0;
  // An unknown property leaves both outputs untouched. On success either pointer may be null, so a
  // host can ask for the size alone.
  if (!unit.GetPropertyInfo(id, scope, element, canWrite, bytes)) return kInvalidProperty;
  if (size) *size = bytes;
  if (writable) *writable = canWrite;
  return kNoError;
}

OSStatus GetProperty(AudioUnit& unit, std::uint32_t id, std::uint32_t scope, std::uint32_t element, void* data,
                     std::uint32_t* size) {
  // The size goes in as the room the caller has and comes back as the unit's figure. A null size
  // counts as zero room, and on an error the caller's number stays as it was.
  std::uint32_t room = size ? *size : 0;
  const OSStatus status = unit.GetProperty(id, scope, element, data, room);
  if (status == kNoError && size) *size = room;
  return status;
}

OSStatus SetProperty(AudioUnit& unit, std::uint32_t id, std::uint32_t scope, std::uint32_t element, const void* data,
                     std::uint32_t size) {
  return unit.SetProperty(id, scope, element, data, size);
}

// Scope and element are unnamed because they are ignored: the id alone picks the parameter, here
// and in SetParameter.
OSStatus GetParameter(AudioUnit& unit, std::uint32_t id, std::uint32_t, std::uint32_t, float* value) {
  return value ? unit.GetParameter(id, *value) : kParameterError;
}

OSStatus SetParameter(AudioUnit& unit, std::uint32_t id, std::uint32_t, std::uint32_t, float value,
                      std::uint32_t offset) {
  return unit.SetParameter(id, value, offset);
}

OSStatus Reset(AudioUnit& unit, std::uint32_t, std::uint32_t) {
  unit.Reset();
  return kNoError;
}

OSStatus AddPropertyListener(AudioUnit& unit, std::uint32_t id, AudioUnitPropertyListenerProc callback, void* user) {
  return unit.AddPropertyListener(id, callback, user);
}

// The callback and user data are dropped and the id alone is passed on, which is why selectors 11
// and 18 can share this function.
OSStatus RemovePropertyListener(AudioUnit& unit, std::uint32_t id, AudioUnitPropertyListenerProc, void*) {
  return unit.RemovePropertyListener(id);
}

OSStatus Render(AudioUnit& unit, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, std::uint32_t bus,
                std::uint32_t frames, AudioBufferList* buffers) {
  // Both are turned into references on the next line, so null has to be refused first. The flags
  // pointer may be null here and goes on unchecked.
  if (!timeStamp || !buffers) return kParameterError;
  return unit.Render(flags, *timeStamp, bus, frames, *buffers);
}

/// Render notifications are accepted and never sent.
OSStatus RenderNotify(AudioUnit&, AURenderCallback, void*) { return kNoError; }

OSStatus ScheduleParameters(AudioUnit& unit, const AudioUnitParameterEvent* events, std::uint32_t count) {
  // The condition groups as (events or no count). Null events with a count of 0 reach the unit as
  // an empty batch, while null events with a count of 3 give -50.
  return events || !count ? unit.ScheduleParameters(events, count) : kParameterError;
}

OSStatus MidiEvent(AudioUnit& unit, std::uint32_t status, std::uint32_t data1, std::uint32_t data2,
                   std::uint32_t offset) {
  return unit.MidiEvent(status, data1, data2, offset);
}

/// A Component Manager argument slot as the type of the work's argument.
template <class T>
T FromSlot(std::intptr_t slot) noexcept {
  // A float's bits sit in the low half of the slot, so they are reinterpreted and not converted.
  // 1.0 arrives as 0x3F800000; a plain cast would turn that into 1065353216.0.
  if constexpr (std::is_same_v<T, float>)
    return std::bit_cast<float>(static_cast<std::uint32_t>(slot));
  else if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<T>(slot);
  else
    return static_cast<T>(slot);
}

/// Both ways into one selector's work: the fast-dispatch function Lookup
/// hands out, and the Component Manager's call with the same arguments.
template <auto Work>
struct Dispatch;

// The argument types are deduced from the work function's own signature, so a new selector needs
// just a function and a table row. That signature, after the unit, must match the selector's
// published function type, because the table erases the type and the compiler cannot check it.
template <class... Arguments, OSStatus (*Work)(AudioUnit&, Arguments...)>
struct Dispatch<Work> {
  static OSStatus Fast(void* self, Arguments... arguments) noexcept {
    // Here self is the factory's block, and Open must have succeeded on it before GetUnit may be
    // used.
    return Guarded([&] { return Work(AudioComponentPlugInInstance::GetUnit(self), arguments...); });
  }
  static ComponentResult Entry(AudioUnit& unit, const ComponentParameters& parameters) noexcept {
    return Call(unit, parameters.params, std::index_sequence_for<Arguments...>{});
  }

 private:
  template <std::size_t... I>
  static ComponentResult Call(AudioUnit& unit, const std::intptr_t* slots, std::index_sequence<I...>) noexcept {
    return Guarded([&] { return Work(unit, FromSlot<Arguments>(slots[I])...); });
  }
};

/// One selector of the table.
struct Selection {
  std::int16_t selector;
  MethodProc fast;
  ComponentResult (*entry)(AudioUnit& unit, const ComponentParameters& parameters) noexcept;
};

template <auto Work>
Selection Select(std::int16_t selector) noexcept {
  return {selector, reinterpret_cast<MethodProc>(&Dispatch<Work>::Fast), &Dispatch<Work>::Entry};
}

/// Every selector both entry points answer, with its work.
const Selection kSelections[] = {
    Select<&Nothing>(kSelectInitialize),
    Select<&Nothing>(kSelectUninitialize),
    Select<&GetPropertyInfo>(kSelectGetPropertyInfo),
    Select<&GetProperty>(kSelectGetProperty),
    Select<&SetProperty>(kSelectSetProperty),
    Select<&GetParameter>(kSelectGetParameter),
    Select<&SetParameter>(kSelectSetParameter),
    Select<&Reset>(kSelectReset),
    Select<&AddPropertyListener>(kSelectAddPropertyListener),
    Select<&RemovePropertyListener>(kSelectRemovePropertyListener),
    Select<&Render>(kSelectRender),
    Select<&RenderNotify>(kSelectAddRenderNotify),
    Select<&RenderNotify>(kSelectRemoveRenderNotify),
    Select<&ScheduleParameters>(kSelectScheduleParameters),
    Select<&RemovePropertyListener>(kSelectRemovePropertyListenerWithUserData),
    Select<&MidiEvent>(kSelectMidiEvent),
};

const Selection* Find(std::int16_t selector) noexcept {
  const auto* found = std::find_if(std::begin(kSelections), std::end(kSelections),
                                   [&](const Selection& selection) { return selection.selector == selector; });
  // Null for a selector without a row, such as 8 or the four negative ones. A found row lives in a
  // static table, so the pointer stays valid.
  return found == std::end(kSelections) ? nullptr : found;
}

/// What the Component Manager's can-do answers 1 for; 15, 16 and 18 are
/// handled but not announced.
bool CanDo(std::intptr_t selector) noexcept {
  constexpr std::int16_t kAnnounced[] = {kSelectVersion,       kSelectCanDo,          kSelectClose,
                                         kSelectOpen,          kSelectInitialize,     kSelectUninitialize,
                                         kSelectGetPropertyInfo, kSelectGetProperty,  kSelectSetProperty,
                                         kSelectGetParameter,  kSelectSetParameter,   kSelectReset,
                                         kSelectAddPropertyListener, kSelectRemovePropertyListener,
                                         kSelectRender,        kSelectScheduleParameters, kSelectMidiEvent};
  // Compared at the slot's full width: 65537 does not match selector 1, as it would if cut to 16
  // bits first.
  return std::find(std::begin(kAnnounced), std::end(kAnnounced), selector) != std::end(kAnnounced);
}

// The factory's block.

OSStatus Open(void* self, ComponentInstance instance) {
  auto& block = *static_cast<AudioComponentPlugInInstance*>(self);
  // A repeated Open succeeds without building a second unit over the live one.
  if (block.open) return kNoError;
  // A failed construction is undone by its own unwinding, the process
  // object with it when no other unit holds it.
  return Guarded([&] {
    const Reference<AU> process(&AU::Aquire());
    ::new (static_cast<void*>(block.storage)) AudioUnit(instance, *process);
    // Set last, so a constructor that throws leaves it false and Close will not destroy a unit
    // that was never built.
    block.open = true;
    return kNoError;
  });
}

OSStatus Close(void* self) {
  auto* block = static_cast<AudioComponentPlugInInstance*>(self);
  // The unit was built in place, so its destructor is called by hand before the memory goes back.
  // The block must not be used after this call.
  if (block->open) AudioComponentPlugInInstance::GetUnit(self).~AudioUnit();
  std::free(block);
  return kNoError;
}

MethodProc Lookup(std::int16_t selector) {
  const Selection* selection = Find(selector);
  return selection ? selection->fast : nullptr;
}

// The Component Manager's open and close.

ComponentResult OpenStored(const ComponentParameters& parameters) {
  auto** slot = reinterpret_cast<void**>(parameters.params[1]);
  // Refused before anything is built, since there would be nowhere to hand the new unit over.
  if (!slot) return kParameterError;
  return Guarded([&] {
    // Made before the unit's block is taken, which the next object made claims.
    const Reference<AU> process(&AU::Aquire());
    auto* unit = new (Heap{}) AudioUnit(reinterpret_cast<ComponentInstance>(parameters.params[0]), *process);
    // This reference belongs to the host's slot and is given back by the Release in CloseStored.
    // If construction throws, the slot is left unwritten.
    unit->Retain();
    *slot = unit;
    return kNoError;
  });
}

ComponentResult CloseStored(const ComponentParameters& parameters, void* storage) {
  // Null storage is accepted: the close still clears the slot and reports success.
  if (storage) static_cast<AudioUnit*>(storage)->Release();
  if (auto** slot = reinterpret_cast<void**>(parameters.params[1])) *slot = nullptr;
  return kNoError;
}

}  // namespace
}  // namespace Vantor::System

using namespace Vantor::System;
using namespace Vantor::System::AudioUnitV2;

extern "C" AudioComponentPlugInInterface* AudioUnitFactory(const AudioComponentDescription*) {
  // Zeroed memory makes the open flag false and fills the reserved bytes. It comes from the C heap
  // because Close returns it with free.
  void* memory = std::calloc(1, sizeof(AudioComponentPlugInInstance));
  if (!memory) return nullptr;
  auto* block = static_cast<AudioComponentPlugInInstance*>(memory);
  block->interface = {&Open, &Close, &Lookup, nullptr};
  // The interface sits at offset 0, so this address is also the block's, and Open and Close can
  // cast it back.
  return &block->interface;
}

extern "C" ComponentResult AudioUnitEntry(ComponentParameters* parameters, void* storage) {
  if (!parameters) return kParameterError;
  switch (parameters->what) {
    case kSelectOpen:
      return OpenStored(*parameters);
    case kSelectClose:
      return CloseStored(*parameters, storage);
    case kSelectCanDo:
      // A yes or no and not a status: 14 gives 1, 15 gives 0.
      return CanDo(parameters->params[0]) ? 1 : 0;
    case kSelectVersion:
      return kComponentVersion;
    // Answered ahead of the table, so these four succeed even with null storage, which the check
    // further down would refuse.
    case kSelectInitialize:
    case kSelectUninitialize:
    case kSelectAddRenderNotify:
    case kSelectRemoveRenderNotify:
      return kNoError;
    default:
      break;
  }
  const Selection* selection = Find(parameters->what);
  // Tested before the storage, so an unknown selector gets this answer whether or not a unit
  // exists.
  if (!selection) return kBadComponentSelector;
  if (!storage) return kParameterError;
  // On this route the storage points at the unit itself, not at a factory block, so GetUnit must
  // not be applied to it.
  return selection->entry(*static_cast<AudioUnit*>(storage), *parameters);
}

extern "C" void AudioUnitIdle() {
  if (!Vantor::IsMainThread() || !AU::IsAwake()) return;
  // Declared outside the try block, so it lasts until the function returns, even when the polling
  // throws.
  const Vantor::System::Common::HostGLContext context;
  try {
    PollMainLoop();
  } catch (...) {
    // The host's idle call must return whatever a timer callback threw.
  }
}

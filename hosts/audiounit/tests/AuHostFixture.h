/*
 * Plays a host to one unit per AuHost and records what the unit reports back. Open picks the
 * route, either a block from the factory or a storage pointer that the entry fills, and Call then
 * sends each selector down that same route, so the typed wrappers below it need no case of their
 * own. The host's own address serves as the ComponentInstance; callbacks come back with it, and it
 * leads them to the right record. HostBuffers supplies the memory that a render writes into.
 */
#pragma once

#include "hosts/audiounit/AudioUnit.h"
#include "hosts/audiounit/AudioUnitEntry.h"
#include "hosts/audiounit/AudioUnitInterface.h"
#include "hosts/common/testing/TestInstrument.h"
#include "hosts/common/testing/TestProduct.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

// The in-process tests play an Audio Unit host: they open units through
// either entry point (the factory's block or the Component Manager) and make
// every call through the one they opened with, so that one table of cases
// runs through both. What the unit tells the host (property listeners, the
// events of AUEventListenerNotify) is written down without allocating on
// the render path.

namespace Vantor::System::Testing {

using namespace AudioUnitV2;
using Vantor::Testing::TestInstrument;
using Vantor::Testing::TestProduct;

enum class EntryPoint { kFactory, kComponentManager };

// Becomes the suffix of parameterized test names, where GoogleTest takes letters, digits and
// underscores alone.
inline const char* NameOf(EntryPoint entry) { return entry == EntryPoint::kFactory ? "Factory" : "ComponentManager"; }

// One unit as its host sees it. The unit and sHosts know the object by its address, hence no
// copies; it has to stay in place while the unit is open.
class AuHost {
 public:
  // What a property listener was told, without the unit, which OnPropertyChanged has already
  // checked. The comparison lets a test match whole entries.
  struct Change {
    std::uint32_t id;
    std::uint32_t scope;
    std::uint32_t element;
    bool operator==(const Change&) const = default;
  };

  explicit AuHost(EntryPoint entry = EntryPoint::kFactory) : mEntry(entry) {}
  ~AuHost() { Close(); }
  AuHost(const AuHost&) = delete;
  AuHost& operator=(const AuHost&) = delete;

  /// Opens a unit; the answer of the entry point.
  OSStatus Open() {
    // The address is just a token that the unit hands back in its callbacks; it points to no real
    // component record.
    const auto instance = reinterpret_cast<ComponentInstance>(this);
    if (mEntry == EntryPoint::kFactory) {
      mBlock = AudioUnitFactory(nullptr);
      const OSStatus status = mBlock->Open(mBlock, instance);
      if (status != kNoError) {
        // Even after a failed Open the block is still the host's, and Close frees it. With mBlock
        // null again, IsOpen answers false and the same AuHost can try once more.
        mBlock->Close(mBlock);
        mBlock = nullptr;
        return status;
      }
    } else {
      // The entry gets the address of mStorage and writes the new unit there; later calls pass the
      // value itself.
      const OSStatus status = CallEntry(kSelectOpen, reinterpret_cast<std::intptr_t>(instance),
                                    reinterpret_cast<std::intptr_t>(&mStorage));
      if (status != kNoError) return status;
    }
    const AUEventListenerNotifyProc notify = &OnEvent;
    // Listed before the notify function is set, so that an event sent from within that very call
    // already finds its host. A failed open returns earlier and is never listed.
    sHosts.push_back(this);
    return SetProperty(kPropertyEventNotify, kScopeGlobal, 0, notify);
  }

  // Does nothing for a unit that is not open, so a test may close early and leave the destructor
  // to call it again. The Component Manager branch does not reset mStorage itself: it passes the
  // address, and the entry clears it.
  void Close() {
    if (mEntry == EntryPoint::kFactory && mBlock) {
      mBlock->Close(mBlock);
      mBlock = nullptr;
    } else if (mStorage) {
      CallEntry(kSelectClose, reinterpret_cast<std::intptr_t>(this), reinterpret_cast<std::intptr_t>(&mStorage));
    }
    // Comes after the unit's close, so that events sent while it closes still reach this host.
    std::erase(sHosts, this);
  }

  bool IsOpen() const noexcept { return mBlock || mStorage; }
  // Needs an open unit: with neither block nor storage it would dereference null. In the Component
  // Manager's case the storage is the AudioUnit itself.
  AudioUnit& GetUnit() const noexcept {
    return mBlock ? AudioComponentPlugInInstance::GetUnit(mBlock) : *static_cast<AudioUnit*>(mStorage);
  }
  TestInstrument& GetInstrument() const noexcept { return static_cast<TestInstrument&>(GetUnit().GetClient()); }
  /// What a host passes the view factory: the factory's block.
  AudioComponentPlugInInterface* GetBlock() const noexcept { return mBlock; }

  /// A call of selector with its arguments, through the entry the unit was
  /// opened with.
  template <class... Arguments>
  OSStatus Call(std::int16_t selector, Arguments... arguments) {
    // The looked-up pointer is cast to a function type built from the deduced argument types, so
    // callers must pass exactly the types the method declares. That is why the wrappers below
    // spell out std::uint32_t{...} and cast to const void*: a plain 0 would deduce int and call
    // through the wrong type.
    if (mEntry == EntryPoint::kFactory) {
      using Function = OSStatus (*)(void*, Arguments...);
      const MethodProc method = mBlock->Lookup(selector);
      // The same answer the entry gives for an unknown selector, so one expectation fits both
      // routes.
      if (!method) return kBadComponentSelector;
      return reinterpret_cast<Function>(method)(mBlock, arguments...);
    }
    return CallEntry(selector, ToSlot(arguments)...);
  }

  OSStatus GetPropertyInfo(std::uint32_t id, std::uint32_t scope, std::uint32_t element, std::uint32_t* size,
                           std::uint8_t* writable) {
    return Call(kSelectGetPropertyInfo, id, scope, element, size, writable);
  }
  OSStatus GetProperty(std::uint32_t id, std::uint32_t scope, std::uint32_t element, void* data, std::uint32_t* size) {
    return Call(kSelectGetProperty, id, scope, element, data, size);
  }
  /// A property of type T, with its whole size.
  template <class T>
  OSStatus Get(std::uint32_t id, std::uint32_t scope, std::uint32_t element, T& value) {
    std::uint32_t size = sizeof value;
    return GetProperty(id, scope, element, &value, &size);
  }
  template <class T>
  OSStatus SetProperty(std::uint32_t id, std::uint32_t scope, std::uint32_t element, const T& value) {
    // The data goes by address with the size of T, so T must be the property's exact type; a
    // pointer or function property is passed as a variable holding it, as Open does with notify.
    return Call(kSelectSetProperty, id, scope, element, static_cast<const void*>(&value),
                static_cast<std::uint32_t>(sizeof value));
  }
  OSStatus GetParameter(std::uint32_t id, float& value) {
    return Call(kSelectGetParameter, id, std::uint32_t{kScopeGlobal}, std::uint32_t{0}, &value);
  }
  OSStatus SetParameter(std::uint32_t id, float value, std::uint32_t offset = 0) {
    return Call(kSelectSetParameter, id, std::uint32_t{kScopeGlobal}, std::uint32_t{0}, value, offset);
  }
  OSStatus Reset() { return Call(kSelectReset, std::uint32_t{kScopeGlobal}, std::uint32_t{0}); }
  OSStatus Render(double sampleTime, std::uint32_t bus, std::uint32_t frames, AudioBufferList& buffers) {
    // Stamp and flags live on this stack frame: they hold for the length of the call, and what the
    // unit writes into flags is dropped.
    const AudioTimeStamp stamp{sampleTime, 0, 1.0, 1, 0};
    AudioUnitRenderActionFlags flags = 0;
    return Call(kSelectRender, &flags, &stamp, bus, frames, &buffers);
  }
  OSStatus Midi(std::uint32_t status, std::uint32_t first, std::uint32_t second, std::uint32_t offset) {
    return Call(kSelectMidiEvent, status, first, second, offset);
  }
  OSStatus Schedule(const std::vector<AudioUnitParameterEvent>& events) {
    return Call(kSelectScheduleParameters, events.data(), static_cast<std::uint32_t>(events.size()));
  }
  /// Listens to id, writing its calls into changes.
  OSStatus Listen(std::uint32_t id) {
    // The unit hands this back as the user pointer, by which the static callback finds its host.
    return Call(kSelectAddPropertyListener, id, &OnPropertyChanged, static_cast<void*>(this));
  }

  /// The raw Component Manager call.
  template <class... Slots>
  static ComponentResult EntryCall(void* storage, std::int16_t selector, Slots... slots) {
    // Room for eight arguments; more would write past params. They are stored in call order, and
    // paramSize counts their bytes: the four of Midi make 8 * 4 = 32. Being static, the call also
    // works with null storage, for selectors that need no unit.
    ComponentParametersOf<8> parameters{};
    parameters.what = selector;
    parameters.paramSize = static_cast<std::uint8_t>(8 * sizeof...(Slots));
    unsigned int i = 0;
    ((parameters.params[i++] = static_cast<std::intptr_t>(slots)), ...);
    return AudioUnitEntry(reinterpret_cast<ComponentParameters*>(&parameters), storage);
  }

  std::vector<Change> changes;
  std::vector<AudioUnitEvent> events;

 private:
  template <class... Slots>
  ComponentResult CallEntry(std::int16_t selector, Slots... slots) {
    return EntryCall(mStorage, selector, slots...);
  }

  // Widens an argument to the 8-byte slot. A float travels as its bit pattern in the low half, so
  // 0.5f becomes 0x3F000000; a plain conversion to an integer would turn it into 0.
  template <class T>
  static std::intptr_t ToSlot(T value) {
    if constexpr (std::is_same_v<T, float>)
      return static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(value));
    else if constexpr (std::is_pointer_v<T>)
      return reinterpret_cast<std::intptr_t>(value);
    else
      return static_cast<std::intptr_t>(value);
  }

  static void OnPropertyChanged(void* user, ComponentInstance unit, std::uint32_t id, std::uint32_t scope,
                                std::uint32_t element) {
    auto& host = *static_cast<AuHost*>(user);
    EXPECT_EQ(unit, reinterpret_cast<ComponentInstance>(&host));
    host.changes.push_back({id, scope, element});
  }

  // The notify call carries no user pointer of the host's, so the event's unit is compared with
  // the address of each open host. An event for a unit not listed is dropped.
  static OSStatus OnEvent(void* listener, void* object, const AudioUnitEvent* event) {
    EXPECT_EQ(listener, nullptr);
    EXPECT_EQ(object, nullptr);
    for (AuHost* host : sHosts)
      if (reinterpret_cast<ComponentInstance>(host) == event->unit) host->events.push_back(*event);
    return kNoError;
  }

  EntryPoint mEntry;
  AudioComponentPlugInInterface* mBlock = nullptr;
  void* mStorage = nullptr;
  // Shared by all hosts of the process, since OnEvent has no object of its own to start from.
  static inline std::vector<AuHost*> sHosts;
};

/// Host buffers of two channels at the host's side, filled with a mark.
struct HostBuffers {
  // Lets a test tell samples the unit left alone from silence it wrote.
  static constexpr float kMark = -7.0f;

  // A nonzero room sizes the buffers in place of frames: frames 64 with room 256 gives 256 floats
  // and a byte size of 1024 per channel, so a test can see whether a render of 64 stays within its
  // part.
  explicit HostBuffers(std::uint32_t frames, std::uint32_t room = 0)
      : left(room ? room : frames, kMark), right(room ? room : frames, kMark) {
    list.numberBuffers = 2;
    list.buffers[0] = {1, static_cast<std::uint32_t>(4 * left.size()), left.data()};
    list.buffers[1] = {1, static_cast<std::uint32_t>(4 * right.size()), right.data()};
  }
  AudioBufferList& Get() noexcept { return reinterpret_cast<AudioBufferList&>(list); }

  std::vector<float> left;
  std::vector<float> right;
  // Points into left and right, so a copy of the struct would still name the original's samples.
  AudioBufferListOf<2> list{};
};

}  // namespace Vantor::System::Testing

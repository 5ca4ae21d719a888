#pragma once

#include <cstddef>
#include <cstdint>

// The binary interface between an Audio Unit host and this plug-in on Linux:
// the factory block, the Component Manager entry, the selectors, property ids
// and scopes, the records the properties carry, the render and event records
// and the small stand-in for the Core Foundation values passed through them.
// The 64-bit layout; every size below is checked at compile time.
//
// The records whose layouts are published (stream format, parameter info,
// render callback, host callbacks, preset, view info) keep them; the time
// stamp, the buffer list, the parameter event, the event of the host's
// listeners and the Component Manager block are this interface's own.

namespace Vantor::System::AudioUnitV2 {

using OSStatus = std::int32_t;
/// The host's handle of one unit, passed back in listener calls and events.
using ComponentInstance = struct ComponentInstanceRecord*;

// Answers.
inline constexpr OSStatus kNoError = 0;
inline constexpr OSStatus kInvalidProperty = -10879;
inline constexpr OSStatus kInvalidParameter = -10878;
inline constexpr OSStatus kInvalidElement = -10877;
/// A value of the property's type that the unit cannot take.
inline constexpr OSStatus kInvalidPropertyValue = -10851;
/// Render was asked for more frames than the maximum.
inline constexpr OSStatus kTooManyFrames = 1;
inline constexpr OSStatus kBadComponentSelector = static_cast<OSStatus>(0x80008002u);
/// The product could not make its client: the open is undone.
inline constexpr OSStatus kCannotOpen = -10875;

/// Four-character codes as 32-bit numbers, the first character highest.
constexpr std::uint32_t FourCC(const char (&code)[5]) noexcept {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
         static_cast<unsigned char>(code[3]);
}

/// Scopes of properties and parameters.
enum Scope : std::uint32_t { kScopeGlobal = 0, kScopeInput = 1, kScopeOutput = 2, kScopeGroup = 4 };
/// Scopes above this one do not exist.
inline constexpr std::uint32_t kLastScope = 5;

/// The selectors: the fast-dispatch ones (Lookup) and the Component
/// Manager's (AudioUnitEntry), which adds the four negative ones.
enum Selector : std::int16_t {
  kSelectVersion = -4,
  kSelectCanDo = -3,
  kSelectClose = -2,
  kSelectOpen = -1,
  kSelectInitialize = 1,
  kSelectUninitialize = 2,
  kSelectGetPropertyInfo = 3,
  kSelectGetProperty = 4,
  kSelectSetProperty = 5,
  kSelectGetParameter = 6,
  kSelectSetParameter = 7,
  kSelectReset = 9,
  kSelectAddPropertyListener = 10,
  kSelectRemovePropertyListener = 11,
  kSelectRender = 14,
  kSelectAddRenderNotify = 15,
  kSelectRemoveRenderNotify = 16,
  kSelectScheduleParameters = 17,
  kSelectRemovePropertyListenerWithUserData = 18,
  kSelectMidiEvent = 0x101,
};

/// The property ids the unit answers.
enum PropertyID : std::uint32_t {
  kPropertyClassInfo = 0,
  kPropertyMakeConnection = 1,
  kPropertySampleRate = 2,
  kPropertyParameterList = 3,
  kPropertyParameterInfo = 4,
  kPropertyStreamFormat = 8,
  kPropertyElementCount = 11,
  kPropertyLatency = 12,
  kPropertySupportedNumChannels = 13,
  kPropertyMaximumFramesPerSlice = 14,
  kPropertyLastRenderError = 22,
  kPropertySetRenderCallback = 23,
  kPropertyHostCallbacks = 27,
  kPropertyCurrentPreset = 28,
  kPropertyInPlaceProcessing = 29,
  kPropertyElementName = 30,
  kPropertyCocoaUI = 31,
  kPropertyPresentPreset = 36,
  kPropertyInstrumentCount = 1000,
  /// Private: a new editor container for this unit, opened (a View*).
  kPropertyEditorView = 64000,
  /// Private, Linux only: the host's AUEventListenerNotify (8 bytes, set only).
  kPropertyEventNotify = 64001,
};

// The stand-in for Core Foundation values. Every value begins with the same
// head; whoever receives a value owning it releases it (Release), and the
// release that takes the count to zero calls the value's own destroy, so a
// value is freed by the code that made it, wherever it travels.
//
//   value       offset  size  field
//   (head)      0       4     type, one of kType...
//               4       4     retain count
//               8       8     destroy
//   Number      16      4     number type, kNumberSInt32
//               20      4     the value
//   String      16      4     encoding, kEncodingUTF8 (what the published interface calls Mac Roman)
//               20      4     length in bytes, without a terminator
//               24      8     the bytes, zero-terminated
//   Data        16      8     length in bytes
//               24      8     the bytes
//   URL         16      4     length of the file path in bytes
//               24      8     the path, UTF-8, zero-terminated
//   Dictionary  16      4     entry count
//               24      8     the keys, Strings
//               32      8     the values, of any type
namespace CF {

enum TypeID : std::uint32_t { kTypeNumber = 1, kTypeString = 2, kTypeData = 3, kTypeURL = 4, kTypeDictionary = 5,
                              kTypeView = 6 };
inline constexpr std::int32_t kNumberSInt32 = 3;
inline constexpr std::uint32_t kEncodingUTF8 = 0x08000100;

struct Type {
  std::uint32_t typeID;
  std::int32_t retainCount;
  void (*destroy)(Type* value);
};

struct Number {
  Type head;
  std::int32_t numberType;
  std::int32_t value;
};

struct String {
  Type head;
  std::uint32_t encoding;
  std::uint32_t length;
  const char* bytes;
};

struct Data {
  Type head;
  std::uint64_t length;
  const std::uint8_t* bytes;
};

struct URL {
  Type head;
  std::uint32_t length;
  const char* path;
};

struct Dictionary {
  Type head;
  std::uint32_t count;
  const String* const* keys;
  Type* const* values;
};

inline void Retain(Type* value) noexcept { __atomic_add_fetch(&value->retainCount, 1, __ATOMIC_RELAXED); }
inline void Release(Type* value) noexcept {
  if (__atomic_sub_fetch(&value->retainCount, 1, __ATOMIC_ACQ_REL) == 0) value->destroy(value);
}
/// The same for a value of a known type, through its head.
template <class T>
void Retain(T* value) noexcept {
  Retain(&value->head);
}
template <class T>
void Release(T* value) noexcept {
  Release(&value->head);
}

static_assert(sizeof(Type) == 16 && offsetof(Type, destroy) == 8);
static_assert(sizeof(Number) == 24 && offsetof(Number, value) == 20);
static_assert(sizeof(String) == 32 && offsetof(String, length) == 20 && offsetof(String, bytes) == 24);
static_assert(sizeof(Data) == 32 && offsetof(Data, bytes) == 24);
static_assert(sizeof(URL) == 32 && offsetof(URL, path) == 24);
static_assert(sizeof(Dictionary) == 40 && offsetof(Dictionary, keys) == 24 && offsetof(Dictionary, values) == 32);

}  // namespace CF

/// The editor container the private property 64000 and the view factory
/// hand out: an X11 window of the plug-in's, which the host reparents into a
/// window of its own and maps. The host owns it: releasing it closes the
/// editor and destroys the window.
///
///   offset  size  field
///   0       16    head, type CF::kTypeView
///   16      8     the X11 window id
struct View {
  CF::Type head;
  std::uint64_t window;
};
static_assert(sizeof(View) == 24 && offsetof(View, window) == 16);

/// What AudioUnitFactory is asked for: 20 bytes, five 32-bit words.
struct AudioComponentDescription {
  std::uint32_t componentType;
  std::uint32_t componentSubType;
  std::uint32_t componentManufacturer;
  std::uint32_t componentFlags;
  std::uint32_t componentFlagsMask;
};
static_assert(sizeof(AudioComponentDescription) == 20);

/// A fast-dispatch function, cast to its selector's type below before a call.
using MethodProc = void (*)();

/// The head of the block AudioUnitFactory returns, 32 bytes: Open, Close,
/// Lookup, a reserved pointer. The functions take the block itself.
struct AudioComponentPlugInInterface {
  OSStatus (*Open)(void* self, ComponentInstance instance);
  OSStatus (*Close)(void* self);
  MethodProc (*Lookup)(std::int16_t selector);
  void* reserved;
};
static_assert(sizeof(AudioComponentPlugInInterface) == 32);

// The records of the properties (published layouts).

/// Stream format, 40 bytes:
///
///   offset  size  field
///   0       8     sample rate, 64-bit float
///   8       4     format id, 'lpcm'
///   12      4     format flags, kFormatFlags...
///   16      4     bytes per packet
///   20      4     frames per packet
///   24      4     bytes per frame
///   28      4     channels per frame
///   32      4     bits per channel
///   36      4     reserved
struct AudioStreamBasicDescription {
  double sampleRate;
  std::uint32_t formatID;
  std::uint32_t formatFlags;
  std::uint32_t bytesPerPacket;
  std::uint32_t framesPerPacket;
  std::uint32_t bytesPerFrame;
  std::uint32_t channelsPerFrame;
  std::uint32_t bitsPerChannel;
  std::uint32_t reserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40 && offsetof(AudioStreamBasicDescription, channelsPerFrame) == 28);

inline constexpr std::uint32_t kFormatLinearPCM = FourCC("lpcm");
/// Float, packed, non-interleaved.
inline constexpr std::uint32_t kFormatFlagsFloatPackedPlanar = 0x29;

/// Parameter info, 104 bytes:
///
///   offset  size  field
///   0       52    name, zero-terminated
///   56      8     unit name (a CF::String or null)
///   64      4     clump id
///   72      8     name string (a CF::String or null)
///   80      4     unit, 0 generic
///   84      4     minimum, float
///   88      4     maximum, float
///   92      4     default, float
///   96      4     flags, kParameterFlag...
///   100     4     (padding)
struct AudioUnitParameterInfo {
  char name[52];
  CF::String* unitName;
  std::uint32_t clumpID;
  CF::String* cfNameString;
  std::uint32_t unit;
  float minValue;
  float maxValue;
  float defaultValue;
  std::uint32_t flags;
};
static_assert(sizeof(AudioUnitParameterInfo) == 104 && offsetof(AudioUnitParameterInfo, unitName) == 56);
static_assert(offsetof(AudioUnitParameterInfo, cfNameString) == 72 && offsetof(AudioUnitParameterInfo, flags) == 96);

inline constexpr std::uint32_t kParameterFlagReadable = 0x40000000u;
inline constexpr std::uint32_t kParameterFlagWritable = 0x80000000u;

struct AudioBufferList;
struct AudioTimeStamp;

/// The host's input function (and the null one the unit installs): user
/// data, action flags, time stamp, bus, frames, buffers to fill.
using AURenderCallback = OSStatus (*)(void* user, std::uint32_t* actionFlags, const AudioTimeStamp* timeStamp,
                                      std::uint32_t bus, std::uint32_t frames, AudioBufferList* buffers);

/// Render callback, 16 bytes: the function at 0, its user data at 8.
struct AURenderCallbackStruct {
  AURenderCallback inputProc;
  void* inputProcRefCon;
};
static_assert(sizeof(AURenderCallbackStruct) == 16);

/// The host's musical callbacks; each answers 0 and writes what it knows.
using BeatAndTempoProc = OSStatus (*)(void* user, double* currentBeat, double* currentTempo);
using MusicalTimeLocationProc = OSStatus (*)(void* user, std::uint32_t* deltaSampleOffsetToNextBeat,
                                             float* timeSigNumerator, std::uint32_t* timeSigDenominator,
                                             double* currentMeasureDownBeat);
using TransportStateProc = OSStatus (*)(void* user, std::uint8_t* isPlaying, std::uint8_t* transportStateChanged,
                                        double* currentSampleInTimeLine, std::uint8_t* isCycling,
                                        double* cycleStartBeat, double* cycleEndBeat);

/// Host callbacks, 32 bytes: user data at 0, beat-and-tempo at 8,
/// musical-time location at 16, transport state at 24.
struct HostCallbackInfo {
  void* hostUserData;
  BeatAndTempoProc beatAndTempoProc;
  MusicalTimeLocationProc musicalTimeLocationProc;
  TransportStateProc transportStateProc;
};
static_assert(sizeof(HostCallbackInfo) == 32);

/// Preset, 16 bytes: number at 0, name (a CF::String) at 8.
struct AUPreset {
  std::int32_t presetNumber;
  CF::String* presetName;
};
static_assert(sizeof(AUPreset) == 16);

/// View info of property 31, 16 bytes: the bundle's location at 0 (here the
/// shared object's path), the view factory's name at 8; both the caller's
/// to release. The factory is the shared object's symbol of that name.
struct AudioUnitCocoaViewInfo {
  CF::URL* bundleLocation;
  CF::String* viewClass;
};
static_assert(sizeof(AudioUnitCocoaViewInfo) == 16);

/// Make connection, 16 bytes; accepted and not used.
struct AudioUnitConnection {
  void* sourceAudioUnit;
  std::uint32_t sourceOutputNumber;
  std::uint32_t destInputNumber;
};
static_assert(sizeof(AudioUnitConnection) == 16);

// This interface's own records.

/// Time stamp, 32 bytes: the sample time (64-bit float) at 0, the host time
/// at 8, the rate scalar at 16, flags at 24.
struct AudioTimeStamp {
  double sampleTime;
  std::uint64_t hostTime;
  double rateScalar;
  std::uint32_t flags;
  std::uint32_t reserved;
};
static_assert(sizeof(AudioTimeStamp) == 32);

/// One buffer of a list, 16 bytes: channels at 0, byte size at 4, data at 8.
struct AudioBuffer {
  std::uint32_t numberChannels;
  std::uint32_t dataByteSize;
  void* data;
};
static_assert(sizeof(AudioBuffer) == 16);

/// A buffer list of N buffers: the count at 0, the buffers from 8. A host's
/// list has as many buffers as its count.
template <unsigned int N>
struct AudioBufferListOf {
  std::uint32_t numberBuffers;
  AudioBuffer buffers[N];
};
struct AudioBufferList : AudioBufferListOf<1> {};
static_assert(offsetof(AudioBufferListOf<1>, buffers) == 8 && sizeof(AudioBufferListOf<8>) == 136);

/// Action flags of Render; the unit passes 0 to the input function.
using AudioUnitRenderActionFlags = std::uint32_t;

/// Parameter event of selector 17, 32 bytes:
///
///   offset  size  field
///   0       4     scope
///   4       4     element
///   8       4     parameter id
///   12      4     event type, kParameterEvent...
///   16      4     immediate: buffer offset      ramped: start buffer offset
///   20      4     immediate: value, float       ramped: duration in frames
///   24      4                                   ramped: start value
///   28      4                                   ramped: end value
struct AudioUnitParameterEvent {
  std::uint32_t scope;
  std::uint32_t element;
  std::uint32_t parameter;
  std::uint32_t eventType;
  union {
    struct {
      std::int32_t startBufferOffset;
      std::uint32_t durationInFrames;
      float startValue;
      float endValue;
    } ramp;
    struct {
      std::uint32_t bufferOffset;
      float value;
    } immediate;
  } eventValues;
};
static_assert(sizeof(AudioUnitParameterEvent) == 32 && offsetof(AudioUnitParameterEvent, eventValues) == 16);

inline constexpr std::uint32_t kParameterEventImmediate = 1;
inline constexpr std::uint32_t kParameterEventRamped = 2;

/// An event for the host's listeners, 32 bytes:
///
///   offset  size  field
///   0       4     event type, kEvent...
///   8       8     the unit's component instance
///   16      4     parameter id
///   20      4     scope
///   24      4     element
struct AudioUnitEvent {
  std::uint32_t eventType;
  ComponentInstance unit;
  std::uint32_t parameterID;
  std::uint32_t scope;
  std::uint32_t element;
};
static_assert(sizeof(AudioUnitEvent) == 32 && offsetof(AudioUnitEvent, parameterID) == 16);

enum EventType : std::uint32_t { kEventParameterValueChange = 0, kEventBeginGesture = 1, kEventEndGesture = 2 };

/// The host's AUEventListenerNotify: sending listener and sending object
/// (both null from the unit), the event. Installed with property 64001.
using AUEventListenerNotifyProc = OSStatus (*)(void* sendingListener, void* sendingObject,
                                               const AudioUnitEvent* event);

/// A property listener: user data, the unit's component instance, id,
/// scope, element.
using AudioUnitPropertyListenerProc = void (*)(void* user, ComponentInstance unit, std::uint32_t id,
                                               std::uint32_t scope, std::uint32_t element);

// The fast-dispatch functions by selector; each takes the factory's block first.

using InitializeProc = OSStatus (*)(void* self);
using GetPropertyInfoProc = OSStatus (*)(void* self, std::uint32_t id, std::uint32_t scope, std::uint32_t element,
                                         std::uint32_t* size, std::uint8_t* writable);
using GetPropertyProc = OSStatus (*)(void* self, std::uint32_t id, std::uint32_t scope, std::uint32_t element,
                                     void* data, std::uint32_t* size);
using SetPropertyProc = OSStatus (*)(void* self, std::uint32_t id, std::uint32_t scope, std::uint32_t element,
                                     const void* data, std::uint32_t size);
using GetParameterProc = OSStatus (*)(void* self, std::uint32_t id, std::uint32_t scope, std::uint32_t element,
                                      float* value);
using SetParameterProc = OSStatus (*)(void* self, std::uint32_t id, std::uint32_t scope, std::uint32_t element,
                                      float value, std::uint32_t bufferOffset);
using ResetProc = OSStatus (*)(void* self, std::uint32_t scope, std::uint32_t element);
using AddPropertyListenerProc = OSStatus (*)(void* self, std::uint32_t id, AudioUnitPropertyListenerProc listener,
                                             void* user);
/// Selectors 11 and 18 alike; neither compares the listener or its data.
using RemovePropertyListenerProc = AddPropertyListenerProc;
using RenderProc = OSStatus (*)(void* self, AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timeStamp,
                                std::uint32_t bus, std::uint32_t frames, AudioBufferList* buffers);
using RenderNotifyProc = OSStatus (*)(void* self, AURenderCallback notify, void* user);
using ScheduleParametersProc = OSStatus (*)(void* self, const AudioUnitParameterEvent* events, std::uint32_t count);
using MidiEventProc = OSStatus (*)(void* self, std::uint32_t status, std::uint32_t data1, std::uint32_t data2,
                                   std::uint32_t offsetSampleFrame);

/// The Component Manager's call of AudioUnitEntry, 8 bytes and then one
/// 8-byte slot per argument:
///
///   offset  size  field
///   0       1     flags
///   1       1     size of the arguments in bytes
///   2       2     selector
///   8       8n    the arguments in the order of the selector's fast-dispatch
///                 function, without its first; a float travels as its bits
///                 in the low 32 bits of its slot
///
/// Open (-1) takes the host's component instance and the address of the
/// host's storage slot, where the new unit is stored; Close (-2) takes the
/// component instance and the same slot, which it clears; Can do (-3) takes
/// the selector asked about.
template <unsigned int N>
struct ComponentParametersOf {
  std::uint8_t flags;
  std::uint8_t paramSize;
  std::int16_t what;
  std::intptr_t params[N];
};
struct ComponentParameters : ComponentParametersOf<1> {};
static_assert(offsetof(ComponentParametersOf<1>, params) == 8 && sizeof(ComponentParametersOf<6>) == 56);

using ComponentResult = std::int32_t;
/// The Component Manager's version answer: 1.0.
inline constexpr ComponentResult kComponentVersion = 0x10000;

/// The view factory of property 31, found as the symbol of its name: the
/// protocol's three calls as functions. uiViewForAudioUnit takes the
/// factory's block of the unit and the preferred size (unused) and returns a
/// new open container, the caller's to release.
struct AUCocoaUIBase {
  std::uint32_t (*interfaceVersion)();
  /// A new text, the caller's to release.
  CF::String* (*description)();
  View* (*uiViewForAudioUnit)(void* unit, double preferredWidth, double preferredHeight);
};
static_assert(sizeof(AUCocoaUIBase) == 24);

}  // namespace Vantor::System::AudioUnitV2

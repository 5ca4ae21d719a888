#pragma once

#include <cstddef>
#include <cstdint>

// The VST 2.4 binary interface between a host and this plug-in, as far as the
// wrapper uses it: the effect record, the event lists, the time information,
// the pin and parameter properties, the editor rectangle and the opcodes. The
// 64-bit layout; every offset below is checked at compile time.

namespace Vantor::System::Vst {

struct AEffect;

/// The host's function: the effect (null before there is one), opcode,
/// index, value, pointer, float option; an answer of the opcode's kind.
using HostCallback = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* pointer, float option);
/// The plug-in's dispatcher: the same arguments as the host's function.
using DispatcherProc = HostCallback;
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
using SetParameterProc = void (*)(AEffect* effect, std::int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, std::int32_t index);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, std::int32_t frames);

/// 'VstP' with V in the most significant byte.
inline constexpr std::int32_t kEffectMagic = 0x56737450;

/// The effect record, 192 bytes:
///
///   offset  size  field
///   0       4     magic, kEffectMagic
///   8       8     dispatcher
///   16      8     process, the accumulating call (unused: null)
///   24      8     setParameter
///   32      8     getParameter
///   40      4     numPrograms
///   44      4     numParams
///   48      4     numInputs
///   52      4     numOutputs
///   56      4     flags, EffectFlags
///   64      8     resvd1
///   72      8     resvd2
///   80      4     initialDelay, in frames
///   84      4     realQualities
///   88      4     offQualities
///   92      4     ioRatio, a float
///   96      8     object: the plug-in's own pointer
///   104     8     user: the host's own pointer
///   112     4     uniqueID
///   116     4     version
///   120     8     processReplacing
///   128     8     processDoubleReplacing
///   136     56    future, zero
struct AEffect {
  std::int32_t magic;
  DispatcherProc dispatcher;
  ProcessProc process;
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  std::int32_t numPrograms;
  std::int32_t numParams;
  std::int32_t numInputs;
  std::int32_t numOutputs;
  std::int32_t flags;
  std::intptr_t resvd1;
  std::intptr_t resvd2;
  std::int32_t initialDelay;
  std::int32_t realQualities;
  std::int32_t offQualities;
  float ioRatio;
  void* object;
  void* user;
  std::int32_t uniqueID;
  std::int32_t version;
  ProcessProc processReplacing;
  ProcessDoubleProc processDoubleReplacing;
  char future[56];
};

/// The bits of AEffect::flags the plug-in sets.
enum EffectFlags : std::int32_t {
  kFlagHasEditor = 1 << 0,
  kFlagCanReplace = 1 << 4,
  kFlagProgramChunks = 1 << 5,
  kFlagIsSynth = 1 << 8,
};

/// The editor rectangle, 8 bytes: top, left, bottom, right.
struct ERect {
  std::int16_t top;
  std::int16_t left;
  std::int16_t bottom;
  std::int16_t right;
};

/// The common head of every event of a VstEvents list: its type at 0, its
/// size in bytes at 4.
struct VstEvent {
  std::int32_t type;
  std::int32_t byteSize;
};

/// VstEvent::type of a MIDI event.
inline constexpr std::int32_t kMidiEventType = 1;

/// A MIDI event, 32 bytes:
///
///   offset  size  field
///   0       4     type, kMidiEventType
///   4       4     byteSize, 32
///   8       4     deltaFrames: the offset in the block
///   12      4     flags
///   16      4     noteLength
///   20      4     noteOffset
///   24      4     midiData: status, first and second data byte, 0
///   28      1     detune
///   29      1     noteOffVelocity
///   30      2     reserved
struct VstMidiEvent {
  std::int32_t type;
  std::int32_t byteSize;
  std::int32_t deltaFrames;
  std::int32_t flags;
  std::int32_t noteLength;
  std::int32_t noteOffset;
  unsigned char midiData[4];
  signed char detune;
  unsigned char noteOffVelocity;
  unsigned char reserved[2];
};

/// A list of events, as the host hands it to effProcessEvents and the
/// plug-in to the host's kHostProcessEvents: the count at 0, a
/// reserved word at 8, the event pointers from 16. The host's list has as
/// many pointers as its count; the plug-in's own block holds N.
template <unsigned int N>
struct VstEventsOf {
  std::int32_t numEvents;
  std::intptr_t reserved;
  VstEvent* events[N];
};

/// A host's list, read through its first pointer.
using VstEvents = VstEventsOf<1>;

/// The host's time information, 88 bytes; the plug-in reads three fields:
///
///   offset  size  field
///   0       24    (sample position, rate, system time)
///   24      8     ppqPosition: the song position in quarter notes
///   32      8     tempo in beats per minute
///   40      24    (bar start and cycle positions)
///   64      20    (time signature, SMPTE and clock fields)
///   84      4     flags, kTime...
struct VstTimeInfo {
  double unused1[3];
  double ppqPosition;
  double tempo;
  double unused2[3];
  std::int32_t unused3[5];
  std::int32_t flags;
};

/// VstTimeInfo::flags: the transport runs.
inline constexpr std::int32_t kTimePlaying = 1 << 1;
/// What the time request asks to be valid: the musical position and the tempo.
inline constexpr std::intptr_t kTimePositionValid = 1 << 9;
inline constexpr std::intptr_t kTimeTempoValid = 1 << 10;

/// The properties of an input or output pair, 128 bytes:
///
///   offset  size  field
///   0       64    label, zero-terminated
///   64      4     flags, kPin...
///   68      4     arrangementType, kArrangementStereo
///   72      8     shortLabel, zero-terminated
///   80      48    (reserved)
struct VstPinProperties {
  char label[64];
  std::int32_t flags;
  std::int32_t arrangementType;
  char shortLabel[8];
  char future[48];
};

inline constexpr std::int32_t kPinIsActive = 1 << 0;
inline constexpr std::int32_t kPinIsStereo = 1 << 1;
inline constexpr std::int32_t kArrangementStereo = 1;

/// The properties of a parameter, 152 bytes:
///
///   offset  size  field
///   0       12    (three step sizes, floats)
///   12      64    label, zero-terminated
///   76      4     flags
///   80      16    (integer range and steps)
///   96      8     shortLabel, zero-terminated
///   104     2     displayIndex
///   106     46    (category and reserved)
struct VstParameterProperties {
  float unused1[3];
  char label[64];
  std::int32_t flags;
  std::int32_t unused2[4];
  char shortLabel[8];
  std::int16_t displayIndex;
  char unused3[46];
};

/// The plug-in's opcodes, those the dispatcher answers.
enum Opcode : std::int32_t {
  effClose = 1,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effCanDo = 51,
  effGetParameterProperties = 56,
  effGetVstVersion = 58,
};

/// The host's opcodes the plug-in calls.
enum HostOpcode : std::int32_t {
  kHostAutomate = 0,
  kHostVersion = 1,
  kHostGetTime = 7,
  kHostProcessEvents = 8,
  kHostIOChanged = 13,
  kHostSizeWindow = 15,
  kHostGetVendorString = 32,
  kHostGetProductString = 33,
  kHostUpdateDisplay = 42,
  kHostBeginEdit = 43,
  kHostEndEdit = 44,
};

/// effGetPlugCategory's answers.
inline constexpr std::intptr_t kCategoryEffect = 1;
inline constexpr std::intptr_t kCategorySynth = 2;

static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8 && offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, numPrograms) == 40 && offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64 && offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, ioRatio) == 92 && offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112 && offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120 && offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(ERect) == 8 && offsetof(ERect, bottom) == 4 && offsetof(ERect, right) == 6);
static_assert(sizeof(VstMidiEvent) == 32 && offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, midiData) == 24 && offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstEvents, numEvents) == 0 && offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16 && offsetof(VstEventsOf<64>, events) == 16);
static_assert(sizeof(VstTimeInfo) == 88 && offsetof(VstTimeInfo, ppqPosition) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32 && offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstPinProperties) == 128 && offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68 && offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstParameterProperties) == 152 && offsetof(VstParameterProperties, label) == 12);
static_assert(offsetof(VstParameterProperties, flags) == 76 && offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);

}  // namespace Vantor::System::Vst

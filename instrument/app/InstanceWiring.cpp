/*
 * Builds the module graph, connects its pins, steps through its history and runs host blocks
 * through it. CreateEngine runs once and attaches the modules unconnected; Connect may then run
 * many times and compares a signature of pin counts to decide whether to wire again. On the audio
 * thread a short block goes straight to ProcessPiece, while a long one is cut up by
 * ProcessInPieces, which calls ProcessPiece for each part. The cutting uses the instance's
 * preallocated pointer and event arrays.
 */
#include "audio/network/EventStream.h"
#include "audio/network/Log.h"
#include "audio/network/StereoStream.h"
#include "audio/network/Transaction.h"
#include "framework/core/Node.h"
#include "framework/system/DebugPrint.h"
#include "instrument/app/InstancePrivate.h"
#include "instrument/engine/Callback.h"

#include <algorithm>

namespace Plexa {

using Nodal::Core::Pin;
using PinList = Vantor::Array<Pin*>;

namespace {

// The mask keeps a large count out of the neighbouring field. Field(2, 8) is 0x200, and a count of
// 257 reads as 1.
std::uint64_t Field(unsigned int count, unsigned int shift) noexcept {
  return static_cast<std::uint64_t>(count & 0xFFu) << shift;
}

/// The largest total delay of module and every module below it.
std::uint32_t LargestDelay(Nodal::Core::Module& module) {
  // The walk starts at module itself and goes on through everything beneath it. Modules of other
  // classes are passed through but add nothing. The result is a maximum, not a sum: delays of 64,
  // 256 and 128 give 256.
  std::uint32_t largest = 0;
  Nodal::Core::Module* walk = &module;
  for (Vantor::NodeBranchIterator<Nodal::Core::Module> branch(*walk); walk; walk = branch.Next())
    if (walk->IsA<Engine::Module>()) largest = std::max(largest, static_cast<Engine::Module*>(walk)->GetTotalDelay());
  return largest;
}

}  // namespace

unsigned int Instance::Private::CountPins(const Nodal::Core::Module::PinList& pins,
                                         const Vantor::ObjectClass& streamClass) noexcept {
  unsigned int count = 0;
  // Compares class objects by address, so a pin counts only for exactly this class.
  for (const Pin& pin : pins) count += pin.GetStreamClass().Get<0>() == &streamClass;
  return count;
}

void Instance::Private::CreateEngine(Instance& instance) {
  Nodal::Network& network = *instance.mNetwork;
  Nodal::Core::Access root(network.GetRoot());
  const Nodal::Transaction transaction(network);
  instance.mHostInput->Attach(root);
  // The product answers with the address of a new module, which has to be an Engine::Module for
  // the cast to hold. The instance takes its reference before anything else uses it.
  auto* engine = static_cast<Engine::Module*>(
      ReadAddress(Callback(kCreateEngineRequest, WriteAddress(&instance).GetView()).GetView()));
  instance.mEngine = engine;
  engine->Init(network);
  instance.mHostOutput->Attach(root);
  instance.mAudition->Attach(root);
  auto* patch = Vantor::Data::Detail::Setter<ByteBlock>::Get(instance.GetLibrary().GetSettings(), kDefaultPatchKey);
  Vantor::Data::Decoder decoder(patch ? patch->GetValue().GetView() : Vantor::ArrayViewOfType<const unsigned char>());
  // A default patch that does not decode starts the initial preset, not
  // what the patch left of the engine.
  if (!patch || !instance.mPluginMode || !engine->Decode(decoder)) engine->Initalise(Engine::GetInitPreset(*engine));
  engine->SetUID(0);
  // Attached last, so the engine joins the network with its initial state already loaded.
  engine->Attach(root);
  instance.mHostInput->EnableExternalSync(instance.mPluginMode);
}

void Instance::Private::Connect(unsigned int notification, Instance& instance) {
  if (notification == Nodal::Module::kPropertiesEncoding) return;
  Nodal::ExtIn& in = *instance.mHostInput;
  Nodal::ExtOut& out = *instance.mHostOutput;
  Engine::Module& engine = *instance.mEngine;
  const auto& events = Nodal::EventStream::kObjectType;
  const auto& stereo = Nodal::StereoStream::kObjectType;
  const unsigned int hostEvents = in.GetNumEventPin();
  const unsigned int hostAudio = in.GetNumAudioPin();
  const unsigned int engineStereoIn = CountPins(engine.GetInputs(), stereo);
  const unsigned int hostOut = out.GetNumAudioPin();
  const unsigned int engineEventsOut = CountPins(engine.GetOutputs(), events);
  const unsigned int engineStereoOut = CountPins(engine.GetOutputs(), stereo);
  // One pin of each kind but no engine event output gives 0x0100010101010101: from the top, stereo
  // outputs 1, event outputs 0, host outputs 1, the fixed bit, then four counts of 1.
  const std::uint64_t signature = Field(hostEvents, 0) | Field(hostAudio, 8) |
                                  Field(CountPins(engine.GetInputs(), events), 16) | Field(engineStereoIn, 24) |
                                  std::uint64_t{1} << 32 | Field(hostOut, 40) | Field(engineEventsOut, 48) |
                                  Field(engineStereoOut, 56);
  if (signature != instance.mSignature) {
    // Stored before the pins change, so a notification raised by the wiring that leads back here
    // finds a match and does not wire again.
    instance.mSignature = signature;
    Vantor::Debug::Detail::Print(Nodal::Core::log, Vantor::Debug::kLogTrace, "Plexa::Instance::Private::Connect");
    Nodal::Core::Access root(instance.mNetwork->GetRoot());
    // All engine pins are cleared first, so no connection of the earlier layout survives beside
    // the new ones.
    for (Pin& pin : engine.GetInputs()) pin.RemoveSource(root);
    for (Pin& pin : engine.GetOutputs()) pin.RemoveDestinations(root);
    if (hostEvents == 1) {
      in.GetEventPin(0).Disconnect(root);
      // A single host event pin is offered to every engine input, whatever its stream class.
      for (Pin& pin : engine.GetInputs()) in.GetEventPin(0).AddDestination(root, pin);
    } else if (hostEvents > 1) {
      const PinList pins = Engine::CollectPins(engine, true, &events);
      // Several host event pins are paired with the engine's event inputs by index. With three
      // host pins and two inputs, the third host pin gets no destination.
      for (unsigned int j = 0; j < std::min(pins.GetSize(), hostEvents); ++j) {
        in.GetEventPin(j).Disconnect(root);
        in.GetEventPin(j).AddDestination(root, *pins[j]);
      }
    }
    if (engineEventsOut > 0) {
      out.GetEventPin().Disconnect(root);
      // All of the engine's event outputs share the one host event pin.
      for (Pin& pin : engine.GetOutputs()) pin.AddDestination(root, out.GetEventPin());
    }
    // Each host audio pin goes to the first engine input that has no source yet and accepts it.
    // This has to follow the event wiring, which gives event inputs their source and so takes them
    // out of the search.
    for (unsigned int j = 0; j < std::min(engineStereoIn, hostAudio); ++j)
      for (Pin& pin : engine.GetInputs())
        if (!pin.GetSource() && in.GetAudioPin(j).AddDestination(root, pin)) break;
    const PinList outputs = Engine::CollectPins(engine, false, &stereo);
    const unsigned int wired = std::min(outputs.GetSize(), hostOut);
    for (unsigned int j = 0; j < wired; ++j) outputs[j]->AddDestination(root, out.GetAudioPin(j));
    if (wired > 0) {
      Engine::Audition& audition = *instance.mAudition;
      // The engine's first output feeds the audition as well as host pin 0. The audition's own
      // output reaches host pin 0 directly, or through the recorder, which must have at least one
      // input and one output.
      outputs[0]->AddDestination(root, audition.GetInput());
      Nodal::Module* recorder = instance.mRecorder.Get();
      if (!recorder) {
        audition.GetOutput().AddDestination(root, out.GetAudioPin(0));
      } else {
        audition.GetOutput().AddDestination(root, *recorder->GetInputs().GetFirst());
        recorder->GetOutputs().GetFirst()->AddDestination(root, out.GetAudioPin(0));
      }
    }
  }
  // Read after the wiring, so changes made by it are included. The test stands outside the
  // signature check because the network can change with the same pin counts, and the delay with
  // it.
  const std::uint32_t change = instance.mNetwork->GetChangeCount();
  if (change == instance.mLastNetworkChange) return;
  instance.mLastNetworkChange = change;
  if (instance.GetHost().IsA<Vantor::System::AudioPlugin>())
    static_cast<Vantor::System::AudioPlugin&>(instance.GetHost()).ReportProcessingDelay(LargestDelay(engine));
}

void Instance::Private::StepHistory(Instance& instance, bool redo) {
  // Both messages begin with the same network address, copied before the flag is appended. The
  // flag takes eight bytes, lowest first: 1 announces the step, 0 its end.
  Vantor::Array<unsigned char> before = WriteAddress(instance.mNetwork.Get());
  Vantor::Array<unsigned char> after = before;
  const unsigned char one[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  const unsigned char zero[8] = {};
  for (unsigned char byte : one) before.Append(byte);
  for (unsigned char byte : zero) after.Append(byte);
  Callback(kHistoryRequest, before.GetView());
  {
    // Lets the restored state open files that exist only in the session. The block ends before the
    // second callback, so the product is called without the file system lock both times.
    const ScopedResources resources(instance);
    if (redo)
      instance.mNetwork->Redo();
    else
      instance.mNetwork->Undo();
  }
  Callback(kHistoryRequest, after.GetView());
}

void Instance::Private::ProcessPiece(Instance& instance, unsigned int frames, const HostEvents& input,
                                     HostEvents& output, const float* const* inputs, float* const* outputs) noexcept {
  Nodal::ExtIn& in = *instance.mHostInput;
  Nodal::ExtOut& out = *instance.mHostOutput;
  // The modules receive the events and the channel pointers, not copies of the samples, so the
  // caller's buffers must stay valid until ProcessNetwork returns. All of this has to be set
  // before that call, which runs the network on them.
  in.GetHostEvents() = input;
  std::copy_n(inputs, in.GetNumInputChannel(), in.GetInputChannels());
  out.SetHostEvents(output);
  std::copy_n(outputs, out.GetNumOutputChannel(), out.GetOutputChannels());
  instance.mAssignments->ProcessNetwork(*instance.mNetwork, frames, input, output);
}

void Instance::Private::ProcessInPieces(Instance& instance, unsigned int frames, unsigned int piece,
                                        const HostEvents& input, HostEvents& output, const float* const* inputs,
                                        float* const* outputs) noexcept {
  const unsigned int inputCount = instance.mPieceInputs.GetSize();
  const unsigned int outputCount = instance.mPieceOutputs.GetSize();
  // At 2 beats per second and 48000 Hz a frame is 1/24000 beat, so a piece starting at frame 480
  // begins 0.02 beats after the block.
  const double beatsPerFrame = input.beatsPerSecond / instance.mSampleRate.load(std::memory_order_relaxed);
  std::uint64_t* pieceEvents = instance.mPieceEvents.GetData();
  std::uint64_t* blockOut = instance.mBlockOutEvents.GetData();
  unsigned int blockOutCount = 0;
  // With 1200 frames and pieces of 512, the starts are 0, 512 and 1024 and the lengths 512, 512
  // and 176.
  for (unsigned int start = 0; start < frames; start += piece) {
    const unsigned int length = std::min(piece, frames - start);
    HostEvents pieceInput = input;
    pieceInput.position = input.position + start * beatsPerFrame;
    pieceInput.events = pieceEvents;
    pieceInput.count = 0;
    // Each piece scans the whole list, so the events need not be sorted, and those within a piece
    // keep their order.
    for (unsigned int i = 0; i < input.count && pieceInput.count < kMaxPieceEvents; ++i) {
      const std::uint64_t event = input.events[i];
      const unsigned int offset = HostEvents::GetOffset(event);
      // The last piece takes the offsets past the block too.
      if (offset < start || (offset >= start + length && start + length < frames)) continue;
      // In that example an event at 600 lands in the second piece at 88. One at 1300 lies past the
      // block and is held to the last frame of the third piece, 175.
      const unsigned int moved = std::min(offset - start, length - 1);
      // The offset sits just above bit 0. Only its field is replaced; bit 0 and the bits above the
      // field stay as they were.
      pieceEvents[pieceInput.count++] = (event & ~(std::uint64_t{HostEvents::kMaxOffset} << 1)) | moved << 1;
    }
    for (unsigned int c = 0; c < inputCount; ++c) instance.mPieceInputs[c] = inputs[c] + start;
    for (unsigned int c = 0; c < outputCount; ++c) instance.mPieceOutputs[c] = outputs[c] + start;
    // A fresh copy for each piece, but one that shares the caller's event pointer. The events are
    // therefore gathered below before the next piece can write over them.
    HostEvents pieceOutput = output;
    ProcessPiece(instance, length, pieceInput, pieceOutput, instance.mPieceInputs.GetData(),
                 instance.mPieceOutputs.GetData());
    for (unsigned int i = 0; i < pieceOutput.count && blockOutCount < kMaxPieceEvents; ++i) {
      const std::uint64_t event = pieceOutput.events[i];
      // Turns a piece offset back into a block offset: 88 in the piece at 512 becomes 600. The cap
      // keeps the sum inside its field.
      const unsigned int offset = std::min(HostEvents::GetOffset(event) + start, HostEvents::kMaxOffset);
      blockOut[blockOutCount++] = (event & ~(std::uint64_t{HostEvents::kMaxOffset} << 1)) | offset << 1;
    }
  }
  // The caller is left with a pointer into the instance's own buffer, valid until the next long
  // block overwrites it.
  output.events = blockOut;
  output.count = blockOutCount;
}

}  // namespace Plexa

/*
 * Renders an export's audio offline from a private copy of the engine. Jobs are added first; Start
 * then copies the engine's state and launches the first batch. From there RenderBatch and
 * OnBatchDone call each other until mNext reaches the number of jobs, after which the done
 * callback runs. mJobs and mOrders run in parallel, so whatever appends to one must append to the
 * other.
 */
#include "product/editor/ExportRender.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/ExtIn.h"
#include "audio/network/Transaction.h"
#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/Path.h"
#include "framework/gui/tree/Context.h"
#include "product/engine/Engine.h"

#include <algorithm>

namespace Kerf::Editor {

namespace {

using Vantor::Data::Detail::Setter;
using Renderer = ExportRender::Renderer;

// 2 beats per second is 120 beats per minute; used when the network has no host input module.
constexpr float kDefaultTempo = 2.0f;
constexpr Vantor::WStringView kSliceInfix{L" Slice ", 7};
constexpr Vantor::WStringView kWav{L"wav", 3};

/// The host input's tempo, beats per second.
double TempoOf(Engine& engine) {
  const Nodal::ExtIn* input = Nodal::RetrieveModule<Nodal::ExtIn>(engine.GetNetwork());
  return input ? input->GetTransport().tempo : kDefaultTempo;
}

float SampleRateOf(const Engine& engine) {
  return engine.GetNetwork().GetVariable(Nodal::Core::kSampleRate, 44100.0f).GetFloat();
}

// Drops the folder first, then the extension: "a/b.wav" gives "b".
Vantor::WStringView StemOf(Vantor::WStringView path) {
  return Vantor::File::RemoveExtension(Vantor::File::SplitFilename(path).Get<1>());
}

/// order + 1 with at least two digits.
Vantor::WString SliceNumber(std::uint32_t order) {
  Vantor::WString number = Vantor::ToWString(order + 1);
  // Order 0 gives "01", order 9 gives "10" and order 99 gives "100".
  if (number.GetSize() < 2) number.Insert(0, L'0');
  return number;
}

/// The groups of engine by their place in the group order.
Vantor::Array<Sampler::Group*> GroupsByOrder(Engine& engine) {
  // The index in this array is what RenderBatch looks up with a slice's order, so the groups must
  // be listed in the component's own sequence.
  Vantor::Array<Sampler::Group*> groups;
  for (Sampler::Group& group : engine.GetComponent().GetGroups()) groups.Append(&group);
  return groups;
}

}  // namespace

ExportRender::ExportRender(Engine& engine, float rate, std::uint32_t bitDepth)
    : mEngine(engine), mRenderer(Renderer::Create(Vantor::WStringView())) {
  const Nodal::Network& source = engine.GetNetwork();
  Nodal::Network& network = mRenderer->GetNetwork();
  network.SetVariable(Nodal::Core::kPPQ, source.GetVariable(Nodal::Core::kPPQ, kDefaultPPQ));
  // A rate of 0 is replaced by the engine's rate here, so the renderer's network always gets a
  // concrete value.
  network.SetVariable(Nodal::Core::kSampleRate, rate != 0.0f ? rate : SampleRateOf(engine));
  network.SetVariable(Renderer::kBitDepth, static_cast<std::int32_t>(bitDepth));
}

ExportRender::~ExportRender() = default;

void ExportRender::AddSlices(const Plexa::AbstractSelection& selection, Vantor::WStringView folder) {
  const double tempo = TempoOf(mEngine);
  const double rate = SampleRateOf(mEngine);
  Vantor::WString prefix(folder);
  // The sample's name follows folder directly, so folder must end with a slash.
  prefix.Append(StemOf(mEngine.GetSample().GetName().GetView()));
  prefix.Append(kSliceInfix);
  const Engine::SliceMap& map = mEngine.GetSlices();
  for (const Vantor::Reference<Vantor::Object>& object : selection.GetSelection()) {
    // The selection can hold other kinds of objects; they are skipped, and this test is what
    // permits the cast below.
    if (!object->IsA<Sampler::Group>()) continue;
    const Engine::Slice* slice = GetSlice(map, static_cast<const Sampler::Group&>(*object));
    if (!slice) continue;
    auto& settings = *new (Vantor::Heap{}) Vantor::Data::Dynamic();
    Setter<double>::Set(settings, Renderer::kRenderTempoKey, tempo);
    // length / rate is the slice's duration in seconds, and tempo turns it into beats: 22050
    // samples at 44100 Hz and 2 beats per second make 1 beat. The rate is the engine's, not the
    // export's, because the length is counted in the engine's samples.
    Setter<double>::Set(settings, Renderer::kBeatsKey, slice->length * tempo / rate);
    Setter<bool>::Set(settings, Renderer::kRenderTailKey, true);
    // Appended, not put in place: a dot in the sample's name is no extension.
    Vantor::WString path(prefix);
    path.Append(SliceNumber(slice->order).GetView());
    path.Append(L'.');
    path.Append(kWav);
    mJobs.Append(Job(Renderer::kJobNote, std::move(path), Vantor::Reference<Vantor::Data::Dynamic>(settings)));
    // Remembers which group to key later, since the job itself holds no reference to its slice.
    mOrders.Append(slice->order);
  }
}

void ExportRender::AddLoop(Vantor::WStringView path) {
  auto& settings = *new (Vantor::Heap{}) Vantor::Data::Dynamic();
  Setter<double>::Set(settings, Renderer::kRenderTempoKey, TempoOf(mEngine));
  Setter<double>::Set(settings, Renderer::kBeatsKey, mEngine.GetNumBeats());
  // This path names a whole file, so its extension is corrected, whereas AddSlices builds names
  // that have none yet.
  mJobs.Append(Job(Renderer::kJobClock, Vantor::File::CorrectExtension(path, kWav),
                   Vantor::Reference<Vantor::Data::Dynamic>(settings)));
  mOrders.Append(kNoSlice);
}

void ExportRender::Start(bool loop, Vantor::FnOfType<void()> done) {
  mDone = std::move(done);
  Engine& copy = Engine::Create(mRenderer->GetNetwork());
  mCopy = &copy;
  // The state travels as encoded bytes, so the copy shares nothing with the engine through this
  // buffer and later edits to the engine do not reach it.
  Vantor::Array<unsigned char> state;
  Vantor::Data::Encoder encoder(state);
  mEngine.Encode(encoder);
  {
    // Under the context of an undo replay, in which a module takes its whole state.
    const Nodal::TransactionContext context(Nodal::kContextTransaction);
    Vantor::Data::Decoder decoder(state);
    copy.Decode(decoder);
  }
  copy.SetMode(loop ? 1 : 0);
  RenderBatch();
}

void ExportRender::RenderBatch() {
  mRenderer->ClearJobs();
  // With 300 jobs the batches are 0 to 127, 128 to 255 and 256 to 299.
  const unsigned int end = std::min(mJobs.GetSize(), mNext + kBatch);
  const Vantor::Array<Sampler::Group*> groups = GroupsByOrder(*mCopy);
  for (unsigned int i = mNext; i < end; ++i) {
    const Job& job = mJobs[i];
    // The loop's job has no slice to key, and an order beyond the copy's groups is not looked up.
    if (mOrders[i] != kNoSlice && mOrders[i] < groups.GetSize()) {
      // Keys restart at 0 in each batch; kBatch keeps them within 0 to 127, the range of MIDI
      // notes.
      const auto key = static_cast<std::uint8_t>(i - mNext);
      mCopy->SetNote(*groups[mOrders[i]], key);
      Setter<std::uint8_t>::Set(*job.Get<2>(), Renderer::kNoteKey, key);
    }
    mRenderer->AddJob(job.Get<0>(), job.Get<1>().GetView(), *job.Get<2>());
  }
  // Advanced before rendering, because OnBatchDone compares it with the number of jobs to decide
  // whether another batch follows.
  mNext = end;
  mRenderer->Render(*mCopy, [this](float) { OnBatchDone(); });
}

void ExportRender::OnBatchDone() {
  if (mNext < mJobs.GetSize()) {
    RenderBatch();
    return;
  }
  // Set before the callback, so IsDone already returns true inside it.
  mFinished = true;
  // Held until the function returns, so that done runs with access to the GUI's objects.
  const Vantor::GLX::Core::Context access;
  if (mDone.IsSet()) mDone();
}

}  // namespace Kerf::Editor

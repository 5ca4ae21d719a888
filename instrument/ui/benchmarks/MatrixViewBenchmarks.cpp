// The modulation matrix view over a focus group of 255 connections, three
// more selected groups matching it, as shares of the 25 ms tick:
// "MatrixDrag" is one step of a 100-step amount drag on row 0 (the four
// connections written, the frame's update and refresh) and checks that no
// row was rebuilt; "MatrixRebuild" is a change of focus between two such
// groups: all 256 rows made again and laid out.

#include "audio/network/DocumentNetwork.h"
#include "audio/network/MatrixComponent.h"
#include "audio/network/benchmarks/HeldLibraries.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Map.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/testing/TickShare.h"
#include "instrument/ui/MatrixView.h"
#include "instrument/ui/MatrixViewConnection.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Sampler {
namespace {

// Tied to the component's own limit, so each group's matrix is filled completely and the load
// follows if that limit changes.
constexpr unsigned int kConnections = Nodal::Matrix::Component::kMaxConnections;
constexpr unsigned int kGroups = 4;
// Knob values are step / 100, so a full drag runs from 0.00 to 0.99 and never reaches 1.
constexpr int kDragSteps = 100;

void Configure(Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = 8;
  config.defaultPolyphony = 8;
  config.modEnvCount = 2;
  config.lfoCount = 1;
}

// Built on the first call and then shared by the engine of every rig.
Class& BenchClass() {
  static Class engineClass(44, L"Matrix Sampler", Vantor::Key32("MatrixSampler"), 1, L"msm", &Configure);
  return engineClass;
}

// Accepts any sample as its own, as the benchmarks load none.
class SilentMap final : public Map {
 public:
  explicit SilentMap(Component& component) : Map(component, 0) {}
  bool CheckOwnership(const DSP::Sample*) const override { return true; }
};

class BenchEngine final : public Engine {
 public:
  explicit BenchEngine(Nodal::Network& network) : Engine(network, BenchClass()) {}
  Map& OnCreateMap() override { return *new (Vantor::Heap{}) SilentMap(GetComponent()); }
  // Opens the engine's access to the rig, which needs it to attach the engine to the network's
  // root.
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

/// An engine whose groups all hold kConnections connections, every group selected.
struct Rig {
  // Members are destroyed in reverse order, so the libraries and the headless toolkit have to stay
  // declared ahead of the network and view that use them.
  Nodal::HeldLibraries libraries;
  Vantor::GLX::Testing::HeadlessLibrary headless;
  Vantor::Reference<Nodal::Network, false> network{new (Vantor::Heap{}) Nodal::Network(*libraries.pool)};
  BenchEngine* engine = nullptr;
  Vantor::Reference<Selection, false> selection;
  Vantor::Reference<MatrixView, false> view;
  std::vector<Group*> groups;

  Rig() {
    engine = new (Vantor::Heap{}) BenchEngine(*network);
    engine->Attach(network->GetRoot().GetAccess(engine->Edit()));
    selection = new (Vantor::Heap{}) Selection(*engine);
    // A new engine already has one group, so the loop below creates three.
    groups.push_back(engine->GetComponent().GetGroups().GetFirstGroup());
    while (groups.size() < kGroups) groups.push_back(&Group::Create(*engine));
    for (Group* group : groups) {
      // Identical connections in every group let one row stand for the same connection in all
      // four.
      for (unsigned int i = 0; i < kConnections; ++i) group->GetMatrix().AddConnection({true, kSrcVelocity, kDstPitch, 1});
      selection->Select(*group);
    }
    view = new (Vantor::Heap{}) MatrixView(*selection);
    view->GetList().SetAxis(true, false, false, false);
    view->SetSize({400, 300});
    // Lays the view out once, so the rows exist before FirstRow() is called.
    Frame();
  }
  ~Rig() {
    view = nullptr;
    selection = nullptr;
  }
  void Frame() { Vantor::GLX::Core::Object::Internal::Refresh(*view); }
  // Row 0 is the list's last child. The cast is unchecked, and the reference holds only until the
  // rows are made again.
  MatrixView::Connection& FirstRow() const {
    return static_cast<MatrixView::Connection&>(*view->GetList().GetLast());
  }
};

// Emits the knob's transaction message as a gesture would. It carries the stage and index 0 but no
// value, so the knob must be set before a perform stage is sent.
void Stage(MatrixView::Connection& row, Vantor::GLX::Transaction stage) {
  Vantor::Data::Dynamic properties;
  Vantor::Data::Detail::Setter<Vantor::GLX::Transaction>::Set(properties, Vantor::GLX::Property::kStage, stage);
  Vantor::Data::Detail::Setter<unsigned int>::Set(properties, Vantor::GLX::Property::kIndex, 0u);
  Vantor::GLX::Event::Emit(row.GetKnob(), Vantor::GLX::MsgID::kTransaction, std::move(properties));
}

void MatrixDrag(benchmark::State& state) {
  Rig rig;
  MatrixView::Connection& row = rig.FirstRow();
  int step = 0;
  // One drag spans 100 iterations: begin at step 0, a perform in each, end after step 99. With 250
  // iterations, two drags finish and a third stops at step 50.
  for (auto _ : state) {
    if (step == 0) Stage(row, Vantor::GLX::kTransactionBegin);
    row.GetKnob().SetValue(static_cast<float>(step) / kDragSteps);
    Stage(row, Vantor::GLX::kTransactionPerform);
    rig.Frame();
    if (++step < kDragSteps) continue;
    Stage(row, Vantor::GLX::kTransactionEnd);
    step = 0;
  }
  // Closes a drag the loop left open, so no transaction is still pending when the rig is torn
  // down.
  if (step != 0) Stage(row, Vantor::GLX::kTransactionEnd);
  Vantor::Testing::SetTickShare(state);
  // Compares addresses: the row fetched before the loop must still be the one in the list.
  if (&rig.FirstRow() != &row) state.SkipWithError("a row was rebuilt during the drag");
}
BENCHMARK(MatrixDrag)->Unit(benchmark::kMicrosecond);

void MatrixRebuild(benchmark::State& state) {
  Rig rig;
  bool first = true;
  for (auto _ : state) {
    // Both groups are already selected, so selecting one again only moves the focus. Alternating
    // 0, 1, 0 gives every iteration a real change.
    rig.selection->Select(*rig.groups[first ? 0 : 1]);
    first = !first;
    rig.Frame();
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(MatrixRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Sampler

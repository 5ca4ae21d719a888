// Drags of the sensitivity knob (SensitivityDrag.h), the BPM and Beats
// fields and the tail-time field: each drag, however many moves it has, is
// one undo step, opened at its begin and filed at its end. A move of a
// field without a begin opens the step.

#include "audio/dsp/Sample.h"
#include "audio/network/Transaction.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/system/Services.h"
#include "instrument/engine/Tempo.h"
#include "instrument/ui/AbstractSelection.h"
#include "product/editor/EditorPrivate.h"

#include <cmath>

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

/// The tempo fields snap to whole values when dragged, and keep typed ones
/// (and Shift drags) at this fraction.
constexpr double kQ[] = {1.0, 1.0 / 65536.0};
/// An editor record: the undo step carries the module's property set alone.
constexpr unsigned char kEditorRecord = 3;

/// One open drag of the BPM (beats false) or the Beats field.
class TempoTransaction final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TempoTransaction, Vantor::Object, "Kerf::Editor::TempoTransaction")
 public:
  TempoTransaction(Editor& page, bool beats)
      : mPage(page),
        mBeats(beats),
        mTransaction(page.GetModule(),
                     beats ? Vantor::WStringView(L"Set Beats", 9) : Vantor::WStringView(L"Set Tempo", 9)) {
    mTransaction.AquireArchive().GetBytes().Append(kEditorRecord);
  }

  void Process(Editor::PropertyRow& row, bool fine) {
    const double q = kQ[fine ? 1 : 0];
    const double value = std::nearbyint(static_cast<double>(row.value.GetValue()) / q) * q;
    row.value.SetValue(static_cast<float>(value));
    Engine& engine = mPage.GetEngine();
    if (mBeats) {
      engine.SetNumBeats(value);
      return;
    }
    const Sampler::Zone& zone = engine.GetSampleRef();
    engine.SetNumBeats(Plexa::Engine::BpmToBeats(zone.GetSample().GetRate(), zone.GetTrim().Get<1>(), value));
  }

 private:
  Editor& mPage;
  bool mBeats;
  Nodal::Module::Transaction mTransaction;
};

/// One open drag of the tail-time field: the fade-out or the tail of the focused slice.
class SliceTransaction final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(SliceTransaction, Vantor::Object, "Kerf::Editor::SliceTransaction")
 public:
  SliceTransaction(Sampler::Group& group, Engine::SliceTransaction::Type type)
      : mTransaction(Engine::SliceTransaction::Create(group, type)) {}

  void Process(Editor::PropertyRow& row, bool) { mTransaction->SetValue(row.value.GetValue(), 0); }

 private:
  Vantor::Reference<Engine::SliceTransaction> mTransaction;
};

/// A typed value arrives inside the key press that committed it.
bool IsFine(GLX::Msg& msg) {
  return (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0 ||
         GLX::InheritsFrom(msg, GLX::MsgID::kKeyDown) != nullptr;
}

/// The drag of field, its open transaction kept on the field as T; make
/// gives a new one.
template <class T, class Make>
void DoTransaction(Editor::PropertyRow& row, GLX::Transaction stage, bool fine, Make make) {
  using Stored = Vantor::Data::Detail::Setter<T, true>;
  GLX::Object& field = row.value;
  switch (stage) {
    case GLX::kTransactionEnd:
    case GLX::kTransactionCancel:
      field.OnRemoveObject(Stored::AddressOf(Key32()));
      return;
    case GLX::kTransactionBegin:
      // Replaces, and so ends, an earlier one.
      field.OnRemoveObject(Stored::AddressOf(Key32()));
      Stored::Set(field, Key32(), make());
      return;
    case GLX::kTransactionPerform: {
      T* open = Stored::Get(field, Key32());
      if (!open) {
        open = &make();
        Stored::Set(field, Key32(), *open);
      }
      open->Process(row, fine);
      return;
    }
    default:
      return;
  }
}

}  // namespace

bool Editor::Private::OnTransaction(Editor& page, GLX::Object& source, GLX::Msg& msg) {
  const GLX::Transaction stage = GLX::IsTransaction(msg);
  if (&source == &page.mSensitivity) {
    SetSensitivity(page, stage);
  } else if (&source == &page.mBpm.value || &source == &page.mBeats.value) {
    const bool beats = &source == &page.mBeats.value;
    DoTransaction<TempoTransaction>(
        beats ? page.mBeats : page.mBpm, stage, IsFine(msg),
        [&page, beats]() -> TempoTransaction& { return *new (Vantor::Heap{}) TempoTransaction(page, beats); });
  } else if (&source == &page.mTailTime.value) {
    Sampler::Group* focus = FocusOf(*page.mSelection);
    const auto type = static_cast<Engine::SliceTransaction::Type>(page.mTailTime.value.GetID().GetValue());
    if (focus && (type == Engine::SliceTransaction::kFadeOut || type == Engine::SliceTransaction::kTail))
      DoTransaction<SliceTransaction>(page.mTailTime, stage, false, [focus, type]() -> SliceTransaction& {
        return *new (Vantor::Heap{}) SliceTransaction(*focus, type);
      });
  }
  // A drag of anything else inside the page stops here.
  return true;
}

void Editor::Private::FocusFirstSlice(Editor& page) {
  const Plexa::AbstractSelection::BulkAction bulk(*page.mSelection);
  page.mSelection->SelectNone();
  if (Sampler::Group* first = FirstSlice(page.mEngine)) page.mSelection->SetFocus(*first);
}

void Editor::Private::SetSensitivity(Editor& page, GLX::Transaction stage) {
  FocusFirstSlice(page);
  switch (stage) {
    case GLX::kTransactionBegin:
      page.mSensitivityDrag.Begin();
      return;
    case GLX::kTransactionPerform:
      page.mSensitivityDrag.Move(page.mSensitivity.GetValue());
      return;
    case GLX::kTransactionEnd:
    case GLX::kTransactionCancel:
      page.mSensitivityDrag.End();
      return;
    default:
      return;
  }
}

}  // namespace Kerf::Editor

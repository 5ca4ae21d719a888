// What the display does with the messages of its sample view and markers:
//
//   message                      from              effect
//   ---------------------------  ----------------  -----------------------------------------
//   Transaction, index 0 or 1    range markers     a slice drag: Position, Length or Loop
//   Transaction                  trim markers      a trim drag: "Edit Trim"
//   MouseEnter, MouseLeave       trim markers      the trim presentation while hovered
//   KeyDown                      (the page)        play, zoom, walk the slices
//   SampleMsg                    sample view       a new loop, sliced again
//   TrimAppliedMsg               trim markers      "Apply Trim": the slices inside the trim
//
// Each drag keeps its transaction on the display under the transaction's
// type; dropping it at the end files the one undo step.

#include "audio/dsp/SampleDisplayMessages.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"
#include "instrument/ui/Editor.h"
#include "product/editor/Editor.h"
#include "product/editor/SliceDisplay.h"
#include "product/engine/Engine.h"

namespace Kerf {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using SliceEdit = Engine::SliceTransaction;
using SliceEditSlot = Vantor::Data::Detail::Setter<Engine::SliceTransaction>;
using TrimEditSlot = Vantor::Data::Detail::Setter<Engine::TrimTransaction>;
using Part = DSP::SampleDisplay::Markers::Part;

namespace {

Sampler::Group* FocusOf(const Sampler::Selection& selection) {
  Vantor::Object* focus = selection.GetFocus();
  return focus && focus->IsA<Sampler::Group>() ? static_cast<Sampler::Group*>(focus) : nullptr;
}

/// The slice after group in start order, or null.
Sampler::Group* NextSlice(const Engine& engine, const Sampler::Group& group) {
  const auto& slices = engine.GetSlices().slices;
  for (unsigned int i = 0; i + 1 < slices.GetSize(); ++i)
    if (slices[i].value.group.Get() == &group) return slices[i + 1].value.group.Get();
  return nullptr;
}

bool AltHeld() { return (Vantor::System::GetModifierKeys() & Vantor::System::kModifierAlternate) != 0; }

/// Truncated to whole frames.
DSP::Integral32 Frames(double value) { return DSP::Integral32(static_cast<std::int32_t>(value)); }

/// The nearest ancestor of class T, or null.
template <class T>
T* Enclosing(GLX::Core::Object& object) {
  for (GLX::Core::Object* at = &object.GetParent(); !GLX::Core::IsNull(*at); at = &at->GetParent())
    if (at->IsA<T>()) return static_cast<T*>(at);
  return nullptr;
}

}  // namespace

/// The message handlers, in the order of the table above.
struct SliceDisplay::Handlers {
  static bool OnSliceDrag(SliceDisplay& display, GLX::Transaction stage, bool loop);
  static void BeginSliceDrag(SliceDisplay& display, Sampler::Group& focus, bool loop);
  static bool OnTrimDrag(SliceDisplay& display, GLX::Transaction stage);
  static bool OnTrimHover(SliceDisplay& display, bool on);
  static bool OnKey(SliceDisplay& display, Vantor::System::KeyCode key);
  static bool OnSampleChosen(SliceDisplay& display, DSP::Sample& sample);
  static bool OnApplyTrim(SliceDisplay& display, const DSP::TrimAppliedMsg& msg);
};

bool SliceDisplay::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  const Key32 id = msg.GetID();
  const bool fromRange = &source == mRangeMarkers.Get(), fromTrim = &source == mTrimMarkers.Get();
  if (id == GLX::MsgID::kTransaction && (fromRange || fromTrim))
    return GLX::TransactionMsg::Dispatch(source, msg, [this, fromTrim](GLX::Object&, GLX::TransactionMsg& step) {
      if (fromTrim) return Handlers::OnTrimDrag(*this, step.GetStage());
      return Handlers::OnSliceDrag(*this, step.GetStage(), step.GetIndex() == 1);
    });
  if (fromTrim && (id == GLX::MsgID::kMouseEnter || id == GLX::MsgID::kMouseLeave))
    return Handlers::OnTrimHover(*this, id == GLX::MsgID::kMouseEnter);
  if (const Vantor::System::KeyCode key = GLX::IsKey(msg, GLX::MsgID::kKeyDown)) return Handlers::OnKey(*this, key);
  // A typed message reads its arguments from any bag that has them: the id decides.
  if (id == DSP::SampleMsg::kID)
    return DSP::SampleMsg::Dispatch(source, msg, [this](GLX::Object&, DSP::SampleMsg& chosen) {
      return Handlers::OnSampleChosen(*this, chosen.GetSample());
    });
  if (id == DSP::TrimAppliedMsg::kID)
    return DSP::TrimAppliedMsg::Dispatch(source, msg, [this](GLX::Object&, DSP::TrimAppliedMsg& applied) {
      return Handlers::OnApplyTrim(*this, applied);
    });
  return false;
}

bool SliceDisplay::Handlers::OnSliceDrag(SliceDisplay& display, GLX::Transaction stage, bool loop) {
  Sampler::Group* focus = FocusOf(display.GetSelection());
  if (!focus) return true;
  if (stage == GLX::kTransactionBegin) {
    BeginSliceDrag(display, *focus, loop);
    return true;
  }
  if (stage != GLX::kTransactionPerform) {
    const Vantor::Reference<Sampler::Group> dragged(focus);
    display.OnRemoveObject(SliceEditSlot::AddressOf(Key32()));
    display.KeepFocusAfterDrag(*dragged, display.mDragStart);
    return true;
  }
  SliceEdit* edit = SliceEditSlot::Get(display, Key32());
  if (!edit) return true;
  const SliceDisplay::MarkersX& markers = display.GetRangeMarkers();
  const auto& range = markers.GetRange(loop);
  const double start = range.Get<0>(), length = range.Get<1>();
  if (loop)
    edit->SetValue(Frames(start), Frames(length));
  else if (display.mSliceDrag == SliceEdit::kLength)
    edit->SetValue(Frames(length), DSP::Integral32(0));
  else if (markers.GetPart() == Part::kPartTrimEnd)
    edit->SetValue(Frames(start + length), DSP::Integral32(0));
  else
    edit->SetValue(Frames(start), DSP::Integral32(0));
  return true;
}

void SliceDisplay::Handlers::BeginSliceDrag(SliceDisplay& display, Sampler::Group& focus, bool loop) {
  Engine& engine = display.GetEngine();
  Sampler::Group* target = &focus;
  SliceEdit::Type type = SliceEdit::kPosition;
  if (loop) {
    type = SliceEdit::kLoop;
  } else if (display.GetRangeMarkers().GetPart() == Part::kPartTrimEnd) {
    // Without an own length the end is the next slice's start; the last
    // slice has none, so its own length moves.
    Sampler::Group* next = NextSlice(engine, focus);
    if (engine.HasLength(focus) || AltHeld() || !next)
      type = SliceEdit::kLength;
    else
      target = next;
  }
  display.mDragStart = CalculateBounds(focus).Get<0>();
  const Vantor::Reference<SliceEdit> edit = SliceEdit::Create(*target, type);
  SliceEditSlot::Set(display, Key32(), *edit);
  display.mSliceDrag = type;
}

bool SliceDisplay::Handlers::OnTrimDrag(SliceDisplay& display, GLX::Transaction stage) {
  if (stage == GLX::kTransactionBegin) {
    const Vantor::Reference<Engine::TrimTransaction> edit = Engine::TrimTransaction::Create(display.GetEngine());
    TrimEditSlot::Set(display, Key32(), *edit);
    return true;
  }
  if (stage != GLX::kTransactionPerform) {
    display.OnRemoveObject(TrimEditSlot::AddressOf(Key32()));
    return true;
  }
  if (Engine::TrimTransaction* edit = TrimEditSlot::Get(display, Key32())) {
    const auto& range = display.GetTrimMarkers().GetRange(false);
    edit->SetValue(static_cast<std::int32_t>(range.Get<0>()), static_cast<std::int32_t>(range.Get<1>()));
  }
  return true;
}

bool SliceDisplay::Handlers::OnTrimHover(SliceDisplay& display, bool on) {
  display.HoverTrim(on);
  display.Update();
  if (Editor::Editor* page = Enclosing<Editor::Editor>(display)) page->Update();
  return true;
}

bool SliceDisplay::Handlers::OnKey(SliceDisplay& display, Vantor::System::KeyCode key) {
  Sampler::Selection& selection = display.GetSelection();
  if (selection.GetSize() == 0) return false;
  Sampler::Group* focus = FocusOf(selection);
  if (!focus) return false;
  switch (key) {
    case Vantor::System::kKeyReturn:
      display.PlaySlice(*focus);
      return true;
    case Vantor::System::kKeyUp:
      if (display.GetFlags() != 0)
        display.ZoomTrim();
      else
        display.ZoomSlice(*focus);
      return true;
    case Vantor::System::kKeyDown:
      display.ZoomOut();
      return true;
    case Vantor::System::kKeyLeft:
    case Vantor::System::kKeyRight: {
      // The group list keeps the slices by start from index 0, its last end.
      Sampler::Group* neighbour = key == Vantor::System::kKeyLeft ? focus->GetNext() : focus->GetPrevious();
      if (!neighbour) return true;
      display.SetFocus(*neighbour);
      if (AltHeld()) display.PlaySlice(*neighbour);
      return true;
    }
    default:
      return false;
  }
}

bool SliceDisplay::Handlers::OnSampleChosen(SliceDisplay& display, DSP::Sample& sample) {
  display.GetEngine().SetSample(sample, true);
  if (Plexa::Editor* editor = Enclosing<Plexa::Editor>(display))
    GLX::Event::Emit(*editor, Plexa::Editor::kRequestFocus, Vantor::Data::Dynamic());
  return true;
}

bool SliceDisplay::Handlers::OnApplyTrim(SliceDisplay& display, const DSP::TrimAppliedMsg& msg) {
  Engine& engine = display.GetEngine();
  const Vantor::Reference<Engine::Transaction> step(new (Vantor::Heap{}) Engine::Transaction(engine, L"Apply Trim"));
  // The settings are taken before the new sample discards the old slices.
  struct Kept {
    std::int32_t position;
    Vantor::Array<unsigned char> settings;
  };
  Vantor::Array<Kept> kept;
  const std::int64_t offset = msg.GetStart(), length = msg.GetLength();
  for (const auto& entry : engine.GetSlices().slices) {
    const std::int64_t r = entry.value.start - offset;
    if (r < 0 || r >= length) continue;
    kept.Append(Kept{static_cast<std::int32_t>(r), entry.value.group->Copy()});
  }
  engine.SetSample(msg.GetSample(), false);
  for (const Kept& slice : kept) {
    Sampler::Group& group = engine.AddSlice(slice.position, false);
    group.Paste(slice.settings.GetView());
    // The pasted settings carry the old position.
    SliceEdit::Create(group, SliceEdit::kPosition)->SetValue(DSP::Integral32(slice.position), DSP::Integral32(0));
  }
  return true;
}

}  // namespace Kerf

/*
 * Namespace-scope objects here register the widget kinds and the two drag handlers during static
 * initialization, in the order they are defined. A drag that starts in a script passes through an
 * OnDragArrayOf function, which turns the script array into a native list. A native drag that
 * reaches a script passes through an OnDragDrag function, which builds an array in the receiving
 * context and stores it on the target. Mismatches are settled by type tests instead of errors: the
 * first direction then gives an empty list, the second stores nothing.
 */
#include "instrument/script/Widgets.h"

#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleDisplay.h"
#include "framework/core/Address.h"
#include "framework/core/NullInstance.h"
#include "framework/script/Executable.h"
#include "framework/script/String.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/WidgetOf.h"
#include "instrument/script/LfoDisplayForVM.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/LfoDisplay.h"
#include "instrument/ui/LfoDisplayImpl.h"
#include "instrument/ui/TableEditor.h"
#include "instrument/ui/XyPad.h"

// Every program that links this unit keeps this file's records.
extern "C" {
// A const at namespace scope has internal linkage in C++ unless declared extern first. Without
// this declaration no other unit could refer to the symbol and so make the linker pull in this
// one.
extern const unsigned char kerf_plexa_script_widgets;
const unsigned char kerf_plexa_script_widgets = 1;
}

namespace PlexaVM {

namespace {

using Vantor::Reference;
using Vantor::VM::Detail::Type;
using Strings = Vantor::VM::DynamicArray<Vantor::VM::String>;
/// The two element kinds a script array of samples may have: cycle-tracked
/// objects (the sample type as registered) or, for a sample type flagged
/// non-circular, untracked ones.
using TrackedArray = Vantor::VM::Detail::ArrayOfKind<Vantor::Object>;
using UntrackedArray = Vantor::VM::Detail::ArrayOfKind<Vantor::VM::NonCircularObject>;

/// The script form of the LFO display goes into the display's slot before
/// any script runs.
[[maybe_unused]] const bool kLfoFormInstalled = (Plexa::Detail::gScriptLfoDisplay = &Plexa::LfoDisplayForVM::Create, true);

/// Calls visit with each element of a script object array, first to last;
/// anything else has none.
template <class Visit>
void ForEachElement(Vantor::Object& payload, Visit visit) {
  // The two array kinds are unrelated instantiations, so each needs its own cast. The element type
  // is not checked here; visit must do that.
  if (auto* tracked = dynamic_cast<TrackedArray*>(&payload)) {
    for (unsigned int i = 0; i < tracked->GetSize(); ++i) visit(tracked->Get(i));
  } else if (auto* untracked = dynamic_cast<UntrackedArray*>(&payload)) {
    for (unsigned int i = 0; i < untracked->GetSize(); ++i) visit(untracked->Get(i));
  }
}

/// A new array of arrayType in context holding elements in order: storage
/// of exactly their count, none for no elements.
template <class Kind>
Reference<Vantor::Object> MakeArray(Vantor::VM::Context& context, const Type& arrayType,
                                    const Vantor::Array<Vantor::Object*>& elements) {
  // The array gets its full size at once, so the indices set below are all in range.
  auto& made = Vantor::VM::Detail::GenericDynamicArrayX<Kind>::CreateWithSize(context, arrayType, elements.GetSize());
  // Taken before the fill, so the array has an owner while its elements are stored.
  Reference<Vantor::Object> held(&made);
  // Each pointer is dereferenced, so elements must hold no null.
  for (unsigned int i = 0; i < elements.GetSize(); ++i) made.Set(i, *elements[i]);
  return held;
}

}  // namespace

// Listed in this order, after the toolkit's own kinds.
Vantor::GLXVM::Type gControlType(Vantor::Key32("Plexa::Control"), &Vantor::GLXVM::CreateWidget<Plexa::Control>);
Vantor::GLXVM::Type gSampleDisplay(Vantor::Key32("Plexa::SampleDisplay"),
                                   &Vantor::GLXVM::CreateWidget<DSP::SampleDisplay>);
Vantor::GLXVM::Type gTableEditor(Vantor::Key32("Plexa::TableEditor"), &Vantor::GLXVM::CreateWidget<Plexa::TableEditor>);
// Has its own creator because LfoDisplay::Create needs the kScriptVM argument.
Vantor::GLXVM::Type gLfoEditor(Vantor::Key32("Plexa::LfoEditor"), &CreateLfoEditor);
Vantor::GLXVM::Type gXyPad(Vantor::Key32("Plexa::XyPad"), &Vantor::GLXVM::CreateWidget<Plexa::XyPad>);

// Relies on the display slot that kLfoFormInstalled fills during static initialization.
Reference<Vantor::GLX::Object> CreateLfoEditor(Vantor::VM::Context& context) {
  return Vantor::GLXVM::WidgetCreator<Plexa::LfoDisplay, false>::Keep(
      context, Plexa::LfoDisplay::Create(Plexa::LfoDisplay::kScriptVM));
}

Vantor::GLXVM::DragHandler gDragFilesHandler(Vantor::Key32(Vantor::RunTimeTypeIndex<Strings>::value),
                                             Vantor::RunTimeTypeIndex<Paths>::value, &OnDragArrayOfString,
                                             &OnDragDragFiles);
// Uses the key of the template name, not the index of one C++ type, because a sample array may be
// either of two C++ kinds.
Vantor::GLXVM::DragHandler gDragSamplesHandler(kSampleArrayKey, Vantor::RunTimeTypeIndex<DSP::SampleRefs>::value,
                                               &OnDragArrayOfSamples, &OnDragDragSamples);

Reference<Vantor::Object> OnDragArrayOfString(Vantor::Object& payload) {
  // Created before the type test, so the caller gets an object even for a foreign payload.
  const Reference<Paths> paths(new (Vantor::Heap{}) Paths());
  if (payload.IsA<Strings>()) {
    const auto& strings = static_cast<const Strings&>(payload);
    // Order, duplicates and empty strings are kept: three strings give three paths.
    for (unsigned int i = 0; i < strings.GetSize(); ++i)
      paths->GetValue().Append(Vantor::WString(strings.GetElement(i).GetText().GetView()));
  }
  return paths;
}

Reference<Vantor::Object> OnDragArrayOfSamples(Vantor::Object& payload) {
  const Reference<DSP::SampleRefs> samples(new (Vantor::Heap{}) DSP::SampleRefs());
  ForEachElement(payload, [&](Vantor::Object& element) {
    // Elements of other types are skipped, so the result can be shorter than the array: sample,
    // other, sample gives two references.
    if (element.IsA<DSP::Sample>())
      samples->GetValue().Append(
          DSP::SampleRef{Reference<DSP::Sample>(static_cast<DSP::Sample&>(element)), 0, DSP::SampleRef::kAll});
  });
  return samples;
}

void OnDragDragFiles(Vantor::VM::Context& context, Vantor::Key32 key, Vantor::Object& native,
                     Vantor::Data::Dynamic& target) {
  if (!native.IsA<Paths>()) return;
  // The array type belongs to the receiving program's bindings, so it is looked up for each drop;
  // without it nothing is stored.
  const Type* type = context.GetExecutable().GetBindings().GetTypeByRTTID(Vantor::RunTimeTypeIndex<Strings>::value);
  if (!type) return;
  const Vantor::Array<Vantor::WString>& paths = static_cast<const Paths&>(native).GetValue();
  Strings& array = Strings::CreateWithSize(context, *type, paths.GetSize());
  Reference<Vantor::Object> made(&array);
  // The temporary Reference keeps the new String alive until Set has returned.
  for (unsigned int i = 0; i < paths.GetSize(); ++i)
    array.Set(i, *Reference<Vantor::VM::String>(new (Vantor::Heap{}) Vantor::VM::String(paths[i].GetView())));
  target.OnStoreObject(Vantor::Address(type->id, key), made);
}

void OnDragDragSamples(Vantor::VM::Context& context, Vantor::Key32 key, Vantor::Object& native,
                       Vantor::Data::Dynamic& target) {
  if (!native.IsA<DSP::SampleRefs>()) return;
  const Type* type = context.GetExecutable().GetBindings().GetTypeByRTTID(kSampleArrayKey.GetValue());
  if (!type) return;
  const Vantor::Array<DSP::SampleRef>& references = static_cast<const DSP::SampleRefs&>(native).GetValue();
  // Plain pointers suffice because native's references hold the samples until the new array is
  // filled.
  Vantor::Array<Vantor::Object*> samples;
  samples.Reserve(references.GetSize());
  // Only the sample is carried over. A reference to part of a sample therefore comes back as the
  // whole one if the script drags it out again.
  for (const DSP::SampleRef& reference : references) samples.Append(reference.sample.Get());
  // The element kind must match the registered type's flag. ForEachElement reads both kinds, so
  // either array can be dragged back out.
  Reference<Vantor::Object> made = (type->flags & Type::kNonCircular)
                                       ? MakeArray<Vantor::VM::NonCircularObject>(context, *type, samples)
                                       : MakeArray<Vantor::Object>(context, *type, samples);
  target.OnStoreObject(Vantor::Address(type->id, key), made);
}

}  // namespace PlexaVM

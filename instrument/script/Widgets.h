#pragma once

#include "audio/dsp/SampleRef.h"
#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/script/Context.h"
#include "framework/script/bindings/GLXVMWidgets.h"

// The instrument's widgets scripts and layout documents create by kind, and
// the drags of file and sample lists between scripts and the application's
// own views. All are listed at program start: the kinds after the toolkit's
// own, the handlers after theirs.
//
//   kind                     widget
//   "Plexa::Control"         Plexa::Control, tracked as a WidgetOf
//   "Plexa::SampleDisplay"   DSP::SampleDisplay, tracked as a WidgetOf
//   "Plexa::TableEditor"     Plexa::TableEditor::Create, with a tracking keeper
//   "Plexa::LfoEditor"       Plexa::LfoDisplay::Create(kScriptVM), with a tracking keeper
//   "Plexa::XyPad"           Plexa::XyPad::Create, with a tracking keeper
//
//   script payload           native drag data
//   Array<String>            Paths: one wide string a path, in array order
//   Array<Nodal::Sample>     DSP::SampleRefs: {sample, 0, kAll} a sample

namespace PlexaVM {

/// What the application's views drag as files: one wide string a path.
using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;

/// The class key of the script type Array<Nodal::Sample>, which is also its
/// run-time type index: the key of its template name.
inline constexpr Vantor::Key32 kSampleArrayKey{"Array@Nodal::Sample"};

extern Vantor::GLXVM::Type gControlType;
extern Vantor::GLXVM::Type gSampleDisplay;
extern Vantor::GLXVM::Type gTableEditor;
extern Vantor::GLXVM::Type gLfoEditor;
extern Vantor::GLXVM::Type gXyPad;

/// The LFO editor for context: the script form of the LFO display, which
/// shows and edits a script LFO stored on it under "data".
Vantor::Reference<Vantor::GLX::Object> CreateLfoEditor(Vantor::VM::Context& context);

extern Vantor::GLXVM::DragHandler gDragFilesHandler;
extern Vantor::GLXVM::DragHandler gDragSamplesHandler;

/// A script Array<String> as Paths; any other payload gives empty Paths.
Vantor::Reference<Vantor::Object> OnDragArrayOfString(Vantor::Object& payload);
/// A script array of samples as DSP::SampleRefs, each the whole sample.
Vantor::Reference<Vantor::Object> OnDragArrayOfSamples(Vantor::Object& payload);
/// Dropped Paths as a new Array<String> of context, stored on target under
/// key at that array type's index.
void OnDragDragFiles(Vantor::VM::Context& context, Vantor::Key32 key, Vantor::Object& native,
                     Vantor::Data::Dynamic& target);
/// Dropped DSP::SampleRefs as a new Array<Nodal::Sample> of context holding
/// the same sample objects; nothing when the context's bindings have no
/// such array type.
void OnDragDragSamples(Vantor::VM::Context& context, Vantor::Key32 key, Vantor::Object& native,
                       Vantor::Data::Dynamic& target);

}  // namespace PlexaVM

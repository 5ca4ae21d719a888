#pragma once

#include "audio/sampler/Group.h"
#include "framework/core/Key.h"
#include "instrument/ui/SamplerSelection.h"
#include "product/engine/Engine.h"

// Edits of every selected slice at once, for the slice menu and the page's
// commands. Each is one undo step and takes the focused slice as the
// reference; with nothing focused nothing happens. Main thread only.

namespace Kerf {

/// The shell clipboard's key for a slice's settings (Copy and Paste).
inline constexpr Vantor::Key32 kSliceSettingsClipboard{"Kerf::SliceSettings"};

/// "Toggle Length": clears every own length when the focus has one, else
/// gives each selected slice without one three quarters of its length.
void ToggleLength(Sampler::Selection& selection);
/// SetLoopFlag with the inverse of the focus's bit flag.
void ToggleLoopFlag(Sampler::Selection& selection, Engine::LoopFlags flag);
/// "Set Loop Mode": the loop bit flag of every selected slice.
void SetLoopFlag(Sampler::Selection& selection, Engine::LoopFlags flag, bool on);
/// Puts group's settings on the shell clipboard under kSliceSettingsClipboard.
void Copy(const Sampler::Group& group);
/// "Paste Slice": the clipboard's slice settings into every selected slice,
/// each keeping its start. Nothing without slice settings on the clipboard.
void Paste(Sampler::Selection& selection);
/// Whether Paste has slice settings to paste.
bool CanPaste();

/// What the slice markers keep to themselves; the
/// menu's "Reset" is shared with the page's commands.
namespace SliceMarkersPrivate {
/// "Reset Slice": every selected slice's settings to their defaults, each
/// keeping its start.
void Reset(Sampler::Selection& selection);
}  // namespace SliceMarkersPrivate

}  // namespace Kerf

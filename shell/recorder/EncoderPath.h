#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/gui/widgets/FilePanel.h"

namespace ORV {

/// Where the global settings keep the video encoder's path: its UTF-16LE
/// units, no terminator.
inline constexpr Vantor::Key32 kEncoderPathKey{0xFD40A77Au};

/// The kept encoder path when it exists; otherwise the "ffmpeg" on the
/// program search path; only without one the user's answer to the open
/// dialog, which is kept in its place, empty (cancelled) included.
Vantor::WString LocateEncoder(Vantor::Data::Dynamic& settings,
                              Vantor::GLX::FilePanel& panel = Vantor::GLX::GetSystemFilePanel());

}  // namespace ORV

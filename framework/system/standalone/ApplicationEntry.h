#pragma once

#include "framework/system/Quit.h"

// The standalone application's entry. The product's program is this and its
// client:
//
//   int main(int argc, char** argv) { return Vantor::System::ApplicationMain(argc, argv); }
//
// The plug-in builds enter through their wrappers instead and never call it.

namespace Vantor::System {

/// Runs the standalone application on the main thread: builds the audio host
/// and the product's client (the AudioPlugin hooks), opens the editor, runs
/// the main loop until the application quits, then takes everything down in
/// the opposite order. Returns the process's exit status. The platform library
/// stays until the process exits.
int ApplicationMain(int argc, char** argv);

}  // namespace Vantor::System

#pragma once

#include "framework/core/Array.h"
#include "framework/system/Screen.h"

// The screens of the X server for the App's screen list: the monitors XRandR
// reports (the whole root window without XRandR 1.5), with the primary one
// first as the main screen, and one scale for all of them from the Xft.dpi
// resource, as the desktop's toolkits read it.
//
// Frames are in points of each screen's whole density: pixels halved where
// the scale is 2 or more, pixels otherwise, so that they agree with windows
// once high-density output is on.

namespace Vantor::System::Linux {

class App;
class Connection;

/// Pixels per point the user asks for: Xft.dpi ÷ 96, the resource
/// looked up in resources (the text of the RESOURCE_MANAGER property); 1
/// when it is absent or not a positive number.
double GetResourceScale(const char* resources);

/// The pixels one point takes on a screen of scale with high-density output
/// on: 2 at a scale of 2 or more, else 1, as the App counts it.
int GetWholeDensity(double scale) noexcept;

/// The App's screen source on X11. It reads through the open connection, or
/// through a short one of its own when none is open.
void ReadScreens(void* user, Array<Screen>& screens);

/// Installs ReadScreens as the App's screen source unless the App has a
/// source already, which is kept.
void UseScreenSource(App& app);

/// Asks the server to report changes of the monitors and of the resources
/// to the new connection, which then has the App take its screens again.
/// The connection calls it once it is open.
void WatchScreens(Connection& connection);

}  // namespace Vantor::System::Linux

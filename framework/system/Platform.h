#pragma once

// What a build is: the platform code it writes into document and session
// headers, and which of the three deliverables it is.

namespace Vantor::System {

/// The platform code of this build; documents and sessions carry it.
inline constexpr unsigned char kPlatform = 1;

/// The values of kApplicationType.
inline constexpr unsigned char kApplicationStandalone = 0;
inline constexpr unsigned char kApplicationVST = 1;
inline constexpr unsigned char kApplicationAudioUnit = 2;

/// Which deliverable runs. The system layer's own definition is weak and says
/// standalone; a plug-in defines its own with its value. A variable, so that a
/// test can play a plug-in; nothing else writes it.
extern unsigned char kApplicationType;

}  // namespace Vantor::System

#pragma once

#include <string>

namespace Vantor::Testing {

/// Names the home folder a test process made for itself; a process started inside one (a test program
/// run by a test script, a child of a test) keeps it rather than making its own.
constexpr const char* kTestHomeVariable = "KERF_TEST_HOME";

/// Makes an empty folder below $TMPDIR (or /tmp) and points HOME, the XDG folders and the desktop and
/// documents folders into it, unsetting the KERF_FOLDER_* overrides a developer's shell may carry, so
/// that nothing a test does reaches the user's own folders. Returns the folder, empty (said on stderr)
/// when it could not be made.
std::string MakePrivateHome();

/// Removes the folder and everything in it; false when some of it stays.
bool RemovePrivateHome(const std::string& folder);

}  // namespace Vantor::Testing

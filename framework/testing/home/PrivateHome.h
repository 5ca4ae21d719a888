#pragma once

#include <string>

namespace Vantor::Testing {

/// Names the home folder a test process made for itself; a process started inside one (a test program
/// run by a test script, a child of a test) keeps it rather than making its own.
constexpr const char* kTestHomeVariable = "KERF_TEST_HOME";

/// Makes an empty folder below $TMPDIR (or /tmp), points HOME at it and unsets the XDG and KERF_FOLDER_*
/// variables a developer's shell may carry, so that every folder of the user's lies below it and nothing
/// a test does reaches the user's own folders. Returns the folder, empty (said on stderr)
/// when it could not be made.
std::string MakePrivateHome();

/// Removes the folder and everything in it; false when some of it stays.
bool RemovePrivateHome(const std::string& folder);

}  // namespace Vantor::Testing

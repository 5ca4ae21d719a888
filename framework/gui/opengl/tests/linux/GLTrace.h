#pragma once

#include <string>
#include <vector>

namespace Vantor::System::Common::Testing {

/// The calls a test tool makes, as apitrace records them: runs the tool (its path and arguments) under
/// "apitrace trace" and answers the lines of "apitrace dump" for the calls whose names match grep, without
/// call numbers and without the calls the tracer adds itself ("// fake"). traced becomes whether the tool
/// ran and ended well. The trace is made in a temporary folder of its own and removed.
std::vector<std::string> TraceCalls(const std::vector<std::string>& tool, const std::string& grep, bool& traced);

}  // namespace Vantor::System::Common::Testing

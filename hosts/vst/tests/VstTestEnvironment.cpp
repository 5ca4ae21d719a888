#include "hosts/common/testing/PluginTestEnvironment.h"

// The plug-in's process state (the platform library, the Configuration, the
// host's name) lives from the first VSTPluginMain to the end of the test
// program, as in a host. Its folders are a temporary home, chosen before.

namespace Vantor::System::Common::Testing {
namespace {

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new Vantor::Testing::PluginTestEnvironment("kerf-vst", kApplicationVST));

}  // namespace
}  // namespace Vantor::System::Common::Testing

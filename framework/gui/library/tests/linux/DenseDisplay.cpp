#include "framework/gui/library/tests/DenseDisplay.h"

#include "framework/system/tests/DesktopPrograms.h"
#include "framework/system/tests/PrivateServer.h"

namespace Vantor::GLX::Testing {

struct DenseDisplay::Server {
  System::Linux::PrivateServer server;
};

DenseDisplay::DenseDisplay() : mServer(std::make_unique<Server>()) {
  // Without a server of our own the resources of a shared one would change.
  if (!mServer->server.IsRunning()) {
    mProblem = "Xvfb did not start";
    return;
  }
  if (!System::Linux::DesktopProgram::Run({"xrdb", "-nocpp", "-merge"}, "Xft.dpi: 192\n")) mProblem = "xrdb failed";
}

DenseDisplay::~DenseDisplay() = default;

}  // namespace Vantor::GLX::Testing

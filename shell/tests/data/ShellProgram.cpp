// A second process of the test product, for the tests that need one: the
// shell library over the same folders (the environment names them), then
//
//   store <name> <text>   stores the bytes of text under the key of name in
//                         the global settings and ends
//   download <url>        starts the download of url (class "Preset") and runs the main loop
//                         until SIGTERM (or until it is killed)

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/system/linux/App.h"
#include "shell/DownloadManager.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/tests/TestInstance.h"

#include <cstring>
#include <string>

int main(int argc, char** argv) {
  using namespace Vantor;
  if (argc < 3) return 2;
  const std::string command = argv[1];
  Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  System::Linux::App& app = System::Linux::App::Aquire();
  app.Retain();
  {
    ORV::Testing::BareHost host;
    Reference<ORV::Testing::TestInstance, false> instance(&ORV::Testing::MakeInstance(host));
    if (command == "store" && argc == 4) {
      const Array<unsigned char> bytes(
          {reinterpret_cast<const unsigned char*>(argv[3]), static_cast<unsigned int>(std::strlen(argv[3]))});
      ORV::BytesSetter::Set(ORV::global->GetSettings(), Key32(argv[2]), bytes);
    } else if (command == "download") {
      ORV::DownloadManager::Wake().Start(CStringView(argv[2]), Key32("Preset"), {});
      app.Run();
    }
  }
  app.Release();
  return 0;
}

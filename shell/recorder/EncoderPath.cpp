#include "shell/recorder/EncoderPath.h"

#include "framework/core/Decoder.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/system/Files.h"
#include "framework/system/Platform.h"
#include "shell/GlobalSettings.h"

#include <utility>

namespace ORV {

Vantor::WString LocateEncoder(Vantor::Data::Dynamic& settings, Vantor::GLX::FilePanel& panel) {
  Vantor::WString path;
  if (const Bytes* stored = FindSetting(settings, kEncoderPathKey))
    Vantor::Data::Detail::Packer<Vantor::WString>::Unpack(stored->GetValue().GetView(), path);
  if (Vantor::System::Exists(path.GetView())) return path;
  // Programs carry no extension here, so the one entry filters nothing.
  const Vantor::WString extensions[] = {Vantor::System::kPlatform == 0 ? Vantor::WString(L"exe") : Vantor::WString()};
  path =
      Vantor::GLX::ShowFileDialog(settings, kEncoderPathKey, false, L"Where is ffmpeg?", {extensions, 1}, L"", panel);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Detail::Packer<Vantor::WString>::Pack(path.GetView(), bytes);
  StoreSetting(settings, kEncoderPathKey, std::move(bytes));
  return path;
}

}  // namespace ORV

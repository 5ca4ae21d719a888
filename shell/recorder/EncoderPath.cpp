#include "shell/recorder/EncoderPath.h"

#include "framework/core/Decoder.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/system/Files.h"
#include "framework/system/Platform.h"
#include "shell/GlobalSettings.h"

#include <utility>

namespace ORV {

namespace {

constexpr wchar_t kEncoderName[] = L"ffmpeg";

void StorePath(Vantor::Data::Dynamic& settings, Vantor::WStringView path) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Detail::Packer<Vantor::WString>::Pack(path, bytes);
  StoreSetting(settings, kEncoderPathKey, std::move(bytes));
}

}  // namespace

Vantor::WString LocateEncoder(Vantor::Data::Dynamic& settings, Vantor::GLX::FilePanel& panel) {
  Vantor::WString path;
  if (const Bytes* stored = FindSetting(settings, kEncoderPathKey))
    Vantor::Data::Detail::Packer<Vantor::WString>::Unpack(stored->GetValue().GetView(), path);
  if (Vantor::System::Exists(path.GetView())) return path;
  // The one on the search path is taken as found, not kept: it may move.
  if (Vantor::WString found = Vantor::System::FindProgram(Vantor::WStringView(kEncoderName))) return found;
  // Programs carry no extension here, so the one entry filters nothing.
  const Vantor::WString extensions[] = {Vantor::System::kPlatform == 0 ? Vantor::WString(L"exe") : Vantor::WString()};
  path =
      Vantor::GLX::ShowFileDialog(settings, kEncoderPathKey, false, L"Where is ffmpeg?", {extensions, 1}, L"", panel);
  StorePath(settings, path.GetView());
  return path;
}

}  // namespace ORV

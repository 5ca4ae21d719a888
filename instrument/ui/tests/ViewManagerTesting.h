#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Hex.h"
#include "framework/core/Key.h"
#include "framework/core/Scrambler.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Object.h"
#include "framework/system/Services.h"
#include "shell/GlobalSettings.h"
#include "shell/tether/Account.h"
#include "shell/tether/Library.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Plexa::Nimbus::Testing {

/// Leaves in downloads (the download manager's folder, ending in "/") the
/// record and data file of a paused download of url in classKey, which the
/// next manager restores as paused: it stays listed and transfers nothing.
inline void WritePausedDownload(const std::string& downloads, const std::string& url, std::uint32_t classKey) {
  const Vantor::CStringView text(url.data(), static_cast<unsigned int>(url.size()));
  const std::uint32_t key = Vantor::Key32(text).GetValue();
  unsigned char keyBytes[4];
  std::memcpy(keyBytes, &key, 4);
  const Vantor::CString hex = Vantor::Data::BytesToHex({keyBytes, 4}, false);
  const std::string data = downloads + std::string(hex.GetData(), hex.GetSize());
  Vantor::Data::Dynamic record;
  ORV::BytesSetter::Set(
      record, Vantor::Key32(0x0B882758u),
      Vantor::Array<unsigned char>(Vantor::ArrayViewOfType<const unsigned char>(
          reinterpret_cast<const unsigned char*>(url.data()), static_cast<unsigned int>(url.size()))));
  unsigned char classBytes[4];
  std::memcpy(classBytes, &classKey, 4);
  ORV::BytesSetter::Set(record, Vantor::Key32(0xA6BF38E3u),
                        Vantor::Array<unsigned char>(Vantor::ArrayViewOfType<const unsigned char>(classBytes, 4)));
  ORV::BytesSetter::Set(record, Vantor::Key32(0xC9991EE7u), Vantor::Array<unsigned char>{1});
  Vantor::Array<unsigned char> packed;
  Vantor::File::ibinary.OnPack(record, packed);
  std::filesystem::create_directories(downloads);
  std::ofstream(data + ".inf", std::ios::binary)
      .write(reinterpret_cast<const char*>(packed.GetData()), packed.GetSize());
  std::ofstream(data) << "part";
}

/// Signs user in without a server, as a sign-in's reply does: its token
/// (the id, then a filler) scrambled into the product's settings, which the
/// record-store session hears. The store view shows repositories only then.
inline void SignInLocally(std::uint32_t user) {
  Vantor::Array<unsigned char> token(8);
  std::memcpy(token.GetData(), &user, 4);
  std::memset(token.GetData() + 4, 0x5A, 4);
  Vantor::Data::EncryptDecrypt64(Vantor::System::GetSystemID(), {token.GetData(), token.GetSize()});
  tether::Detail::GetLibrary().SetUserIDCache(0);
  ORV::BytesSetter::Set(tether::Detail::GetLibrary().GetProduct().GetSettings(), tether::Detail::kSignIn, token);
}

/// The text under the empty key, narrowed.
inline std::string TextOf(Vantor::GLX::Object& object) {
  const Vantor::WString& text = Vantor::GLX::GetText(object, Vantor::Key32());
  return std::string(text.begin(), text.end());
}

/// The children of container, oldest first.
inline std::vector<Vantor::GLX::Object*> ChildrenOf(Vantor::GLX::Core::Object& container) {
  std::vector<Vantor::GLX::Object*> children;
  for (Vantor::GLX::Core::Object* child = container.GetLast(); child; child = child->GetPrevious())
    children.push_back(static_cast<Vantor::GLX::Object*>(child));
  return children;
}

}  // namespace Plexa::Nimbus::Testing

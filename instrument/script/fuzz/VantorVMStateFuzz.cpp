// libFuzzer target: any bytes as a stored script component state. The first
// byte picks the version (the six that are read, or one on either side of
// them), the rest is the state. Reading must stay inside the input
// (AddressSanitizer); what the decoder read must write and read back as the
// same fields; the component must load a program only inside the folder its
// host allows (the fuzzer's scratch folder, holding one program with store
// and restore handlers), and what it then writes must read back into it and
// write again as the same bytes.

#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/system/linux/App.h"
#include "instrument/engine/fuzz/FuzzEngine.h"
#include "instrument/script/VantorVMImpl.h"
#include "instrument/script/VantorVMState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Plexa::Engine::VantorVM;
using Plexa::Engine::VantorVMImpl;
using Plexa::Engine::VantorVMState;
using Vantor::Fuzz::Check;

constexpr std::uint16_t kVersions[8] = {0xFFF7, 0xFFF8, 0xFFF9, 0xFFFA, 0xFFFB, 0xFFFC, 0xFFF6, 0xFFFD};

/// Allows one folder, made in the scratch folder with the program "keeping.txt".
class Host final : public VantorVM::iHost {
 public:
  Host() {
    const char* scratch = std::getenv("TMPDIR");
    std::string pattern = std::string(scratch && *scratch ? scratch : "/tmp") + "/vantorvm-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr, "a scratch folder");
    std::ofstream(pattern + "/keeping.txt")
        << "void OnInitalise() {}\n"
           "Array@UInt8 gKept;\n"
           "Int32 OnStore(Array@UInt8 b) { for (Int32 i = 0; i < gKept.GetSize(); i = i + 1) b.Push(gKept[i]); "
           "return gKept.GetSize(); }\n"
           "void OnRestore(Int32 n, Array@UInt8 b) { Array@UInt8 k; "
           "for (Int32 i = 0; i < b.GetSize(); i = i + 1) k.Push(b[i]); gKept = k; }\n";
    const std::string folder = pattern + "/";
    Vantor::DecodeUTF8(Vantor::CStringView(folder.data(), static_cast<unsigned int>(folder.size())), mFolder);
  }

  Vantor::Array<Vantor::WString> GetAllowedFolders() override {
    Vantor::Array<Vantor::WString> folders;
    folders.Append(mFolder);
    return folders;
  }
  const Vantor::WString& GetFolder() const noexcept { return mFolder; }

 private:
  Vantor::WString mFolder;
};

struct World {
  World() {
    app.Retain();
    Vantor::Data::Detail::Setter<VantorVM::iHost*>::Set(engine, VantorVM::kHostKey, &host);
  }

  /// The platform library, which the file names of the program's bindings read folders from.
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  Host host;
  Plexa::Engine::Testing::EngineNetwork network;
  Plexa::Engine::Testing::FuzzEngine& engine = network.Add<Plexa::Engine::Testing::FuzzEngine>();
  VantorVMImpl& vm = static_cast<VantorVMImpl&>(engine.EnableComponent2(VantorVM::kClassID, Vantor::Key32("VM")));
};

Vantor::Array<unsigned char> Written(const VantorVMState& state) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  state.Encode(encoder);
  return bytes;
}

Vantor::Array<unsigned char> Saved(const VantorVMImpl& vm) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Check(vm.OnEncode(encoder) == VantorVMState::kVersion, "the current version is written");
  return bytes;
}

void Read(VantorVMImpl& vm, std::uint16_t version, Vantor::ArrayViewOfType<const unsigned char> bytes) {
  Vantor::Data::Decoder decoder(bytes);
  vm.OnDecode(version, decoder, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  static World world;
  const std::uint16_t version = kVersions[data[0] & 7];
  const Vantor::ArrayViewOfType<const unsigned char> body(data + 1, static_cast<unsigned int>(size - 1));

  VantorVMState state;
  Vantor::Data::Decoder decoder(body);
  const bool read = state.Decode(version, decoder);
  Check(read == (VantorVMState::IsReadable(version) && !decoder.IsFailed()), "read exactly the readable versions");
  if (read) {
    const Vantor::Array<unsigned char> written = Written(state);
    VantorVMState again;
    Vantor::Data::Decoder second(written.GetView());
    Check(again.Decode(VantorVMState::kVersion, second) && second.AtEnd(), "what is written reads back whole");
    Check(Written(again) == written, "what is read back writes the same");
  }

  Read(world.vm, version, body);
  const Vantor::WString& program = world.vm.GetProgramPath();
  const Vantor::WString& folder = world.host.GetFolder();
  Check(program.Empty() || (program.GetSize() > folder.GetSize() && Vantor::StartsWith(program.GetView(), folder.GetView())),
        "a program loads only inside the allowed folder");

  const Vantor::Array<unsigned char> saved = Saved(world.vm);
  Read(world.vm, VantorVMState::kVersion, saved.GetView());
  Check(Saved(world.vm) == saved, "what the component writes reads back and writes the same");
  return 0;
}

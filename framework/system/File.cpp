#include "framework/system/File.h"

namespace Vantor::System {

namespace {

/// Reads nothing, writes nothing, is always empty.
class NullFile final : public File {
 public:
  constexpr NullFile() noexcept = default;

  bool Status() const override { return false; }
  bool IsWritable() const override { return true; }
  std::uint64_t GetSize() const override { return 0; }
  void SetPosition(std::uint64_t) override {}
  std::uint64_t GetPosition() const override { return 0; }
  unsigned int Read(void*, unsigned int) override { return 0; }
  void Write(const void*, unsigned int) override {}
  void Sync() override {}
  void Truncate() override {}
};

constinit NullFile gNullFile;

}  // namespace

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::File* NullInstance<System::File>::instance = &System::gNullFile;
}

#include "framework/system/File.h"

#include "framework/system/EmptyFile.h"

namespace Vantor::System {

namespace {

/// The file wherever one is missing: never usable.
class NullFile final : public EmptyFile {
 public:
  constexpr NullFile() noexcept = default;

  bool Status() const override { return false; }
};

constinit NullFile gNullFile;

}  // namespace

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::File* NullInstance<System::File>::instance = &System::gNullFile;
}

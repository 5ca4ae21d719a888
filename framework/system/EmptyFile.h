#pragma once

#include "framework/system/File.h"

#include <cstdint>

namespace Vantor::System {

/// A stream that holds no bytes: reads give nothing, writes vanish and it is
/// always empty. The null file is one; a stand-in that only needs to be a
/// file says with Status whether it is usable.
class EmptyFile : public File {
 public:
  constexpr EmptyFile() noexcept = default;

  bool IsWritable() const override { return true; }
  std::uint64_t GetSize() const override { return 0; }
  void SetPosition(std::uint64_t) override {}
  std::uint64_t GetPosition() const override { return 0; }
  unsigned int Read(void*, unsigned int) override { return 0; }
  void Write(const void*, unsigned int) override {}
  void Sync() override {}
  void Truncate() override {}
};

}  // namespace Vantor::System

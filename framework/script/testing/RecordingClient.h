#pragma once

#include "framework/core/Sequence.h"
#include "framework/ide/client/Client.h"

#include <string>
#include <vector>

namespace Vantor::VM::Testing {

/// An IDE client that remembers every AddFile call in order and answers
/// GetError as the IDE's clients do: by asking the file's object.
class RecordingClient final : public IDE::Client {
 public:
  void SetGroup(WStringView) override {}
  WStringView GetGroup() const override { return {}; }
  void SetOnReload(FnOfType<void()>) override {}
  void ClearFiles() override {
    mFiles.Clear();
    added.clear();
  }
  void RemoveFile(WStringView) override {}
  void AddFile(WStringView path, const Object& object) override;
  void EnumerateFiles(const FileVisitor& visit) const override;
  const IDE::ErrorRecord* GetError(WStringView path) const override;

  /// The paths of the AddFile calls, in call order.
  std::vector<std::wstring> added;

 private:
  Sequence<WString, Reference<const Object>> mFiles;
};

}  // namespace Vantor::VM::Testing

/*
 * Holds the object last added for each path, while added logs every call, repeats included.
 */
#include "framework/script/testing/RecordingClient.h"

namespace Vantor::VM::Testing {

void RecordingClient::AddFile(WStringView path, const Object& object) {
  added.emplace_back(path.GetData(), path.GetSize());
  mFiles.Retrieve(path) = &object;
}

void RecordingClient::EnumerateFiles(const FileVisitor& visit) const {
  for (const auto& file : mFiles) visit(file.key, *file.value);
}

const IDE::ErrorRecord* RecordingClient::GetError(WStringView path) const {
  const Reference<const Object>* held = mFiles.SearchValue(path, nullptr);
  if (!held) return nullptr;
  // The null object is passed as the default answer; the type check below turns that, or any other
  // non-record, into nullptr.
  Object& answer = (*const_cast<Object*>(held->Get()))(Key32("GetError"), Vantor::Detail::gNullObject);
  return answer.IsA<IDE::ErrorRecord>() ? static_cast<const IDE::ErrorRecord*>(&answer) : nullptr;
}

}  // namespace Vantor::VM::Testing

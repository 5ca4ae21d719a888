#include "instrument/engine/ConvertToMP3.h"

#include "framework/core/Conversions.h"
#include "framework/core/file/Path.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "framework/system/Task.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/engine/SampleLoaders.h"

namespace Plexa {

namespace {

constexpr unsigned int kPollMilliseconds = 100;

Vantor::WString Quoted(Vantor::WStringView path) {
  Vantor::WString text(L"\"");
  text.Append(path);
  text.Append(L'"');
  return text;
}

/// Waits for the encoder's end; false when the calling worker was
/// terminated meanwhile, which stops the encoder.
bool WaitFor(Vantor::System::Task& encoder) {
  const Vantor::System::Task::RunFlagStruct* running = Vantor::System::Task::GetCurrentRunFlag();
  while (encoder.IsBusy()) {
    if (running && !running->IsSet()) {
      encoder.Terminate();
      encoder.Wait();
      return false;
    }
    Vantor::System::SuspendThread(kPollMilliseconds);
  }
  return true;
}

bool IsNonEmptyFile(Vantor::WStringView path) {
  const Vantor::Reference<Vantor::System::File> file = Vantor::System::File::CreateRead(path, false);
  return file->Status() && file->GetSize() > 0;
}

}  // namespace

bool ConvertToMP3(Vantor::WStringView encoder, Vantor::WStringView input, unsigned int kbps) {
  const Vantor::WString output = Vantor::File::CorrectExtension(input, kMP3);
  // An input that already is the output would be deleted below and overwritten.
  if (output == input) return false;
  // A file from an earlier run would pass for this run's result.
  Vantor::System::Delete(output);

  Vantor::WString rate(L"-b ");
  rate.Append(Vantor::ToWString(kbps).GetView());
  const Vantor::WString arguments[] = {std::move(rate), Vantor::WString(L"-q 0"), Quoted(input), Quoted(output)};
  const Vantor::Reference<Vantor::System::Task> task =
      Vantor::System::Task::Create(encoder, {arguments, 4}, Vantor::System::kPriorityNormal, false);

  const bool converted = WaitFor(*task) && task->GetExitCode() == 0 && IsNonEmptyFile(output);
  // What a failed or stopped encoder left is no MP3 of input.
  if (!converted) Vantor::System::Delete(output);
  return converted;
}

}  // namespace Plexa

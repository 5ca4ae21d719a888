#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "shell/ThreadPool.h"

namespace Kerf {

/// Shows a running import's progress on its progress page every frame: an
/// invisible child of the page, so it goes when the page does. Main thread.
class UpdaterHack final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(UpdaterHack, Vantor::GLX::Object, "Kerf::UpdaterHack")
 public:
  /// page holds the updater; the updater holds job.
  UpdaterHack(ORV::ThreadPool::Job& job, Vantor::GLX::Object& page);
  ~UpdaterHack() override;

  /// "Importing " + progress as a whole percentage + "%".
  static Vantor::WString GetText(float progress);

  /// The page's busy overlay shows the job's progress.
  void OnClock(float seconds) override;

 private:
  Vantor::Reference<ORV::ThreadPool::Job> mJob;
  Vantor::GLX::Object& mPage;
};

}  // namespace Kerf

/*
 * Reads the job's progress on each clock call and shows it as text on the page's busy overlay, for
 * as long as the updater is still that page's child.
 */
#include "product/editor/ImportPageUpdaterHack.h"

#include "framework/core/Conversions.h"
#include "shell/DialogTexts.h"
#include "shell/Graphics.h"
#include "shell/Progress.h"

#include <cmath>

namespace Kerf {

UpdaterHack::UpdaterHack(ORV::ThreadPool::Job& job, Vantor::GLX::Object& page) : mJob(&job), mPage(page) {}

UpdaterHack::~UpdaterHack() = default;

Vantor::WString UpdaterHack::GetText(float progress) {
  Vantor::WString text(Vantor::WStringView(L"Importing ", 10));
  // Rounds to the nearest whole percent: a progress of 0.426 becomes 42.6, then 43, and the text
  // reads "Importing 43%".
  text.Append(Vantor::ToWString(static_cast<long>(std::lround(progress * 100.0f))).GetView());
  text.Append(L'%');
  return text;
}

void UpdaterHack::OnClock(float) {
  // Once taken off its page the updater has nothing to show on.
  if (&GetParent() != &mPage) return;
  ORV::ShowProgressOverlay(mPage, GetText(mJob->GetProgress()).GetView(), ORV::graphics->busy, ORV::kOverlayID);
}

}  // namespace Kerf

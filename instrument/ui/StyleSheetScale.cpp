/*
 * Picks a fallback size by class and host and passes it to the shell's lookup for the class's
 * root.
 */
#include "instrument/ui/StyleSheetScale.h"

#include "instrument/app/Instance.h"
#include "shell/InterfaceSettings.h"

namespace Plexa {

namespace {

constexpr float kProductScale = 1.125f;
constexpr float kOtherClassScale = 1.0f;

}  // namespace

float GetStyleSheetScale(const Engine::Class& engineClass) {
  // With kIsPlexa false, every class falls back to 1.125.
  const bool other = kIsPlexa && &engineClass != kClass.Get();
  return ORV::GetStyleSheetScale(engineClass.GetRoot().GetID(), other ? kOtherClassScale : kProductScale);
}

}  // namespace Plexa

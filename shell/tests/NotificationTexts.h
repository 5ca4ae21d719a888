/*
 * Collects the texts of the notification rows under a host, for tests that check what the user was
 * told.
 */
#pragma once

#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "shell/Notifications.h"

#include <string>
#include <vector>

namespace ORV::Testing {

/// The texts host's notifications show, first shown first.
inline std::vector<std::wstring> NotificationTexts(Vantor::GLX::Object& host) {
  std::vector<std::wstring> texts;
  // Walking from GetLast through GetPrevious meets the oldest row first, since new rows are added
  // at the other end.
  for (Vantor::GLX::Core::Object* child = host.GetLast(); child; child = child->GetPrevious()) {
    if (!child->IsA<Notifications>()) continue;
    Vantor::GLX::Object& list = static_cast<Notifications*>(child)->GetList();
    for (Vantor::GLX::Core::Object* row = list.GetLast(); row; row = row->GetPrevious()) {
      // The text is read from the row's last child, so a row must have one.
      const Vantor::WString& text = Vantor::GLX::GetText(static_cast<Vantor::GLX::Object&>(*row->GetLast()), Vantor::Key32());
      texts.emplace_back(text.begin(), text.end());
    }
  }
  return texts;
}

}  // namespace ORV::Testing

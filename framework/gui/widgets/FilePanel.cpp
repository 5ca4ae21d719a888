#include "framework/gui/widgets/FilePanel.h"

#include "framework/system/Services.h"

namespace Vantor::GLX {

namespace {

class SystemFilePanel final : public FilePanel {
 public:
  WString ChooseSave(WStringView title, WStringView type, WStringView folder, WStringView name) override {
    return System::ChooseSavePath(title, type, folder, name);
  }
  WString ChooseOpen(WStringView title, ArrayViewOfType<const WString> types, WStringView folder,
                     WStringView name) override {
    return System::GetOpenPath(title, types, folder, name);
  }
  WString ChooseFolder(WStringView title, WStringView folder) override {
    // New folders may be made where the desktop's chooser allows it.
    return System::GetFolder(title, folder, true);
  }
  bool MayReplace(WStringView title, WStringView path) override { return System::ConfirmReplace(title, path); }
};

}  // namespace

FilePanel& GetSystemFilePanel() noexcept {
  static SystemFilePanel panel;
  return panel;
}

}  // namespace Vantor::GLX

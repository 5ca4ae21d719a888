#pragma once

#include "framework/system/Window.h"
#include "framework/system/linux/View.h"

namespace Vantor::System::Linux {

/// The platform window on X11: a System::Window whose work its View does.
class Window final : public System::Window {
  VANTOR_OBJECT_CLASS(Window, System::Window, "System::Linux::Window")
 public:
  Window(unsigned int style, bool onTop, Host* host) : mView(*this, style, onTop, host) {}

  View& GetView() noexcept { return mView; }

  void SetClient(Client& client) override { mView.SetClient(client); }
  Client& GetClient() override { return mView.GetClient(); }
  void Attach(System::Window& parent) override;
  void Detach() override { mView.Detach(); }
  void SetTitle(WStringView title) override { mView.SetTitle(title); }
  void SetDisplayMode(WindowDisplay mode) override { mView.SetDisplayMode(mode); }
  void SetRect(int x, int y, int width, int height) override { mView.SetRect(x, y, width, height); }
  void SendTop() override { mView.SendTop(); }
  void SetInputMode(WindowInput) override {}
  void SetMouseCursor(MouseCursor cursor) override { mView.SetMouseCursor(cursor); }
  MouseCursor GetMouseCursor() const override { return mView.GetMouseCursor(); }
  void SetMousePosition(const Point<int>& position) override { mView.SetMousePosition(position); }
  void DragFiles(const Array<WString>& paths) override { mView.DragFiles(paths); }
  ObjectOf<ExportedBitmap>& CreateExportBitmapBuffer(unsigned char) const override;
  void ExportBitmap(ObjectOf<ExportedBitmap>& buffer) const override { mView.ExportBitmap(buffer); }
  void* GetSystemWindow() override { return &mView; }

  /// The boolean property SynthesizeClick, with any value, clicks where the
  /// pointer is; kCapturingProperty goes to the view; other properties are
  /// ignored.
  void OnSetProperty2(Address address, const void* value) override;

 private:
  View mView;
};

}  // namespace Vantor::System::Linux

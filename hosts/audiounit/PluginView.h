#pragma once

#include "framework/core/Reference.h"
#include "framework/system/Window.h"
#include "hosts/audiounit/AudioUnitInterface.h"

#include <cstdint>

namespace Vantor::System {

class AudioUnit;

/// The editor's container: an X11 window of the plug-in's that a host gets
/// from property 64000 (through the view factory) and reparents into a
/// window of its own. Open asks the unit's client for its editor, which the
/// container holds as its child at the editor's size; the container follows
/// the editor's later resizes, keeping its origin.
///
/// The host owns the container as a View record (AudioUnitInterface.h):
/// its last release closes the editor, detaches the container from its unit
/// and destroys the window. Main thread only.
class PluginView {
 public:
  /// A new container for unit, now the unit's plug-in view, opened; the
  /// record's count is 1, the caller's. A container the unit had before is
  /// closed and detached: one editor per unit.
  static PluginView& Create(AudioUnit& unit);
  static PluginView& Of(AudioUnitV2::View& record) noexcept { return reinterpret_cast<PluginView&>(record); }

  AudioUnitV2::View& GetRecord() noexcept { return mRecord; }
  /// The container's X11 window; 0 without an X server.
  std::uint64_t GetWindow() const noexcept { return mRecord.window; }
  /// The editor's X11 window inside the container while open, else 0.
  std::uint64_t GetEditorView() const noexcept { return mEditorView; }
  bool IsOpen() const noexcept { return mEditorView != 0; }

  /// Asks the client for its editor and puts it inside, unless open.
  void Open();
  /// Releases the editor and tells the client, if open.
  void Close();
  /// Takes the editor's new size in points, keeping the origin.
  void Resize(int width, int height);
  /// Closes and forgets the unit: the unit ends, or a newer container took over.
  void Detach();

  PluginView(const PluginView&) = delete;
  PluginView& operator=(const PluginView&) = delete;

 private:
  explicit PluginView(AudioUnit& unit);
  ~PluginView();
  /// The record's last release.
  static void Destroy(AudioUnitV2::CF::Type* record);

  // The window system's part (linux/PluginView.cpp).

  /// The container's window, unmapped, for the host to reparent; none
  /// without an X server.
  void CreateWindow();
  void DestroyWindow();
  /// Shows the editor's window inside the container (made there, as the
  /// unit names the container its editor's parent) and gives the container
  /// its size; the editor's window, or 0.
  std::uint64_t Embed(Window& editor);
  /// Takes the windows still inside out of the container.
  void Empty();
  void SetSize(unsigned int width, unsigned int height);

  /// First, so that the host's View is the container itself.
  AudioUnitV2::View mRecord;
  AudioUnit* mInstance;
  /// The editor window while open; the null window otherwise.
  Reference<Window> mWindow;
  std::uint64_t mEditorView = 0;
  /// Pixels per point of the editor shown.
  int mDensity = 1;
  /// Keeps the X connection open while the container lives.
  Reference<Object> mConnection;
};

}  // namespace Vantor::System

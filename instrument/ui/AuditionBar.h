#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Poti.h"

namespace Quarry {
class Database;
}

namespace Plexa {

class HintFile;
class Instance;

namespace Engine {
class Audition;
}

namespace Nimbus::Detail {
struct CloudPath;
}

/// Asks the main view to open the file under kPathProperty (wide text).
inline constexpr Vantor::Key32 kOpenFileEvent{"OpenFileEvent"};
/// The path field of the views' file messages.
inline constexpr Vantor::Key32 kPathProperty{"PathProperty"};

/// The strip under a browser that decides what selecting a file does:
/// with Audition on, the file plays once through the instance's audition
/// module with a progress ring over the button; with Cycle on, it opens at
/// once in the editor; with neither, nothing. The volume knob is the audition
/// module's volume; Escape stops a preview. Preview mode is kept in the
/// shell's settings, cycle mode only while the bar lives. Main thread.
///
///   AuditionBar bar(instance, hints);
///   bar.Audition(path);   // what the browser does when a file is chosen
class AuditionBar : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(AuditionBar, Vantor::GLX::Object, "Plexa::AuditionBar")
 public:
  /// Mode bits.
  static constexpr unsigned char kPreview = 1;
  static constexpr unsigned char kCycle = 2;
  /// The knob's value after a reset.
  static constexpr float kDefaultVolume = 0.70805f;
  /// The setting of the preview bit (one byte; true when absent), and its hint.
  static constexpr Vantor::Key32 kAuditionSetting{"Audition"};
  /// The Escape hot key's id on the bar's window.
  static constexpr Vantor::Key32 kHotKey{"AuditionBar"};

  /// The bar of instance's audition module.
  AuditionBar(Instance& instance, const HintFile& hints);
  AuditionBar(Engine::Audition& audition, const HintFile& hints);
  ~AuditionBar() override;

  /// Whether the Audition button and the knob may show at all.
  void EnableAudition(bool allowed);
  bool CycleMode() const noexcept { return (mMode & kCycle) != 0; }
  unsigned char GetMode() const noexcept { return mMode; }
  /// Shows or hides the Add button, drawn first.
  void EnableAdd(bool on);

  /// Cycle on: Open; preview alone: StartAudition; neither: false.
  bool Audition(Vantor::WStringView path);
  /// Plays path once, whole; true when a preview or a stream of it started.
  /// A ":cld" path plays the item's cached or streamed chunk alone.
  bool StartAudition(Vantor::WStringView path);
  /// Stops the preview and asks the views to open path; true when one took it.
  bool Open(Vantor::WStringView path);
  void StopAudition();

  Vantor::GLX::Button& GetCycleButton() noexcept { return mCycle; }
  Vantor::GLX::Button& GetAuditionButton() noexcept { return mAudition; }
  Vantor::GLX::Poti& GetProgress() noexcept { return mProgress; }
  Vantor::GLX::Poti& GetVolume() noexcept { return mVolume; }

  void OnClock(float seconds) override;
  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  void OnClickCycle();
  void OnClickAudition();
  /// A ":cld" path: its chunk file when the record store has it cached, else a stream of it.
  bool StartCloudAudition(Vantor::WStringView path);
  /// Streams an uncached cloud item from the service, replacing the streamer before.
  void StartStream(const Quarry::Database& database, const Nimbus::Detail::CloudPath& ids,
                   const Vantor::WString& chunk);
  void ShowVolume();

  Engine::Audition& mAuditionModule;
  Vantor::Reference<Vantor::File::PropertySet> mSettings;
  const HintFile& mHints;
  bool mAllowed = true;
  unsigned char mMode = 0;
  Vantor::GLX::Button mAdd;
  Vantor::GLX::Button mCycle;
  Vantor::GLX::Button mAudition;
  Vantor::GLX::Poti mProgress;
  Vantor::GLX::Poti mVolume;
};

}  // namespace Plexa

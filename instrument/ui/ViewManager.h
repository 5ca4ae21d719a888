#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/widgets/Menu.h"
#include "instrument/ui/AuditionBar.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/Extension.h"
#include "shell/DownloadManager.h"

#include <cstdint>
#include <optional>

// What a decorated database view does with its items' events:
//
//   event  the view says                    action
//   -----  -------------------------------  ---------------------------------------------
//   0      the only selected item           cycle mode: open, else audition the preview
//   1      added to a larger selection      nothing
//   2      deselected                       nothing
//   3      activated                        open, then drop the network's next UI message
//   4      its row starts to be dragged     drag the sample read from its path, else the path
//
// Every event is taken, and the next update calls OnUpdateSelection once.
//
// A download bar shows a download of a registered class by its status:
//
//   status                    text                                   value
//   ------------------------  -------------------------------------  -----------------------------
//   1 watching                "Downloading"                          kept
//   2, 3, 4 (size unknown)    "Contacting Server..."                 kept
//   2, 3, 4                   "Downloading" + SizeText(total - done) (done + 1) / (total + 1)
//   5 installing              "Installing (" + percent + "%)"        the install progress
//   others                    kept                                   kept
//
// An installing bar loses its Cancel button.

namespace Plexa {

class Instance;

namespace Nimbus {

/// Decorates a record-store database view for a Nimbus extension: an
/// audition bar in the view's footer, item events turned into auditioning,
/// opening and dragging, queued downloads offered as start bars ("Install
/// ...?" with Ok) and a live bar with a Cancel button for every running
/// download of its classes, in the view's info bar. Derived views give the
/// item paths, the download descriptions, the selection and the item menu.
/// Put it into the view's tree; it works while attached. Main thread.
///
///   ViewManager& manager = *new (Vantor::Heap{}) ViewManager(extension, view);
///   manager.SetParent(view.GetClientArea(Quarry::DatabaseView::kHeaderArea));
///   manager.RegisterDownloadClass(kPack, start, install, done);
///   manager.QueueDownload(url, kPack, clientData);
class ViewManager : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(ViewManager, Vantor::GLX::Object, "Plexa::Nimbus::ViewManager")
 public:
  /// Runs at a start bar's Ok: true starts the download with clientData,
  /// which it may change.
  using StartFunction =
      Vantor::FnOfType<bool(Vantor::Key32 classKey, Vantor::CStringView url, Vantor::Array<unsigned char>& clientData)>;
  using InstallFunction = ORV::DownloadManager::InstallFunction;
  using DoneFunction = ORV::DownloadManager::DoneFunction;
  struct DownloadClass {
    StartFunction start;
    InstallFunction install;
    DoneFunction done;
  };
  struct QueuedDownload {
    Vantor::Key32 classKey;
    Vantor::CString url;
    Vantor::Array<unsigned char> clientData;
  };
  /// By the key of the download's address.
  using Queue = Vantor::Sequence<Vantor::Key32, QueuedDownload>;

  /// A total the server has not given yet.
  static constexpr std::uint32_t kUnknownTotal = 0xFFFFFFFFu;
  static constexpr Vantor::WStringView kInstall{L"Install ", 8};
  static constexpr Vantor::WStringView kDownloading{L"Downloading", 11};
  static constexpr Vantor::WStringView kContacting{L"Contacting Server...", 20};

  /// The audition bar of the nearest main view above the database view,
  /// made at the first attach to a window; none without a main view.
  class AuditionBarWrapper : public Vantor::GLX::Object {
    VANTOR_OBJECT_CLASS(AuditionBarWrapper, Vantor::GLX::Object, "Plexa::Nimbus::ViewManager::AuditionBarWrapper")
   public:
    explicit AuditionBarWrapper(Quarry::DatabaseView& view);
    ~AuditionBarWrapper() override;

    /// Null until made.
    AuditionBar* GetBar() const noexcept { return mBar.Get(); }
    /// The main view's instance, null without a bar.
    Instance* GetInstance() const noexcept { return mInstance; }

    void OnAttachWindow() override;

   private:
    Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> mView;
    Vantor::Reference<AuditionBar> mBar;
    Instance* mInstance = nullptr;
  };

  /// Decorates view for extension (retained): its item and menu delegates
  /// and the audition bar wrapper in its footer. The clock stays off.
  ViewManager(Quarry::Extension& extension, Quarry::DatabaseView& view);
  ~ViewManager() override;

  /// Stores the operations of classKey, replacing an earlier registration;
  /// the download manager gets them at its next wake.
  void RegisterDownloadClass(Vantor::Key32 classKey, StartFunction start, InstallFunction install, DoneFunction done);
  /// Offers the download of url as a start bar, replacing an earlier offer
  /// of the same address; nothing when the download manager has it.
  void QueueDownload(Vantor::CStringView url, Vantor::Key32 classKey,
                     Vantor::ArrayViewOfType<const unsigned char> clientData);
  /// Withdraws every offer; an empty queue leaves the clock off.
  void ClearDownloadQueue();
  /// A start bar's Ok: runs the class's start operation and, when it
  /// agrees, hands the download to the download manager. The offer goes
  /// either way; one of a class never registered starts nothing.
  void StartDownload(Vantor::Key32 key);

  /// The text of a start bar after "Install "; the base's is empty.
  virtual Vantor::WString GetDownloadDescription(Vantor::Key32 classKey,
                                                 Vantor::ArrayViewOfType<const unsigned char> clientData) const;
  /// The path of record's file: the base's is the ":cld" path of its
  /// preview chunk (preview) or content chunk in a record-store database.
  virtual Vantor::WString GetItemPath(const ORV::Database::Table::RecordType& record, bool preview) const;
  /// After item events, once per update, with the view's selection.
  virtual void OnUpdateSelection(const Quarry::DatabaseView::Selection& selection);
  /// Fills the view's item menu.
  virtual void OnPopulateMenu(Vantor::GLX::Menu& menu, Vantor::Key32 context);

  /// Rebuilds the bars once per burst of changes, then turns itself off.
  void OnClock(float seconds) override;
  void OnUpdate() override;

  Quarry::Extension& GetExtension() const noexcept { return *mExtension; }
  Quarry::Database& GetDatabase() const noexcept { return *mDatabase; }
  /// The decorated view, or the null database view's stand-in once it is gone.
  Quarry::DatabaseView* GetView() const noexcept;
  const Queue& GetQueue() const noexcept { return mQueue; }
  Vantor::GLX::Object& GetDownloadBars() noexcept { return mDownloadBars; }
  Vantor::GLX::Object& GetStartBars() noexcept { return mStartBars; }
  AuditionBarWrapper& GetAuditionBarWrapper() noexcept { return mWrapper; }

  /// The value of a download bar's slider: in its bag under the empty key.
  static constexpr Vantor::Key32 kBarKnob{"Download"};
  /// Shows item's state in a download bar (table above); the bar's Value
  /// under the empty key is made when a status first gives it one.
  static void ShowStatus(Vantor::GLX::Object& bar, const ORV::DownloadManager::Item& item);
  /// The bar's Value under the empty key, or null before its first value.
  static const Vantor::GLX::Value* GetBarValue(const Vantor::GLX::Object& bar);
  /// " (n mb)" up to 1 GiB, whole MiB rounded down; above, " (x.xxgb)".
  static Vantor::WString SizeText(std::uint64_t bytes);
  /// The key a bar carries: of its download's address.
  static Vantor::Key32 GetBarKey(const Vantor::GLX::Object& bar);

 private:
  /// The download manager, woken, with the status listener and the classes.
  ORV::DownloadManager& Wake();
  void OnItemEvent(const Quarry::DatabaseView::ItemEvent& event);
  void Audition(const ORV::Database::Table::RecordType& record);
  void Open(const ORV::Database::Table::RecordType& record);
  void Drag(const ORV::Database::Table::RecordType& record, Vantor::GLX::Object& item);
  void RebuildDownloadBars();
  void RebuildStartBars();
  Vantor::GLX::Object& MakeDownloadBar(Vantor::Key32 key);
  Vantor::GLX::Object& MakeStartBar(Vantor::Key32 key);

  Vantor::Reference<Quarry::Extension> mExtension;
  Vantor::Reference<Quarry::Database> mDatabase;
  Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> mView;
  Vantor::Sequence<Vantor::Key32, DownloadClass> mClasses;
  Queue mQueue;
  std::optional<Vantor::SignalListener<>> mStatus;
  AuditionBarWrapper mWrapper;
  Vantor::GLX::Object mDownloadBars;
  Vantor::GLX::Object mStartBars;
  bool mSelectionChanged = false;
};

}  // namespace Nimbus
}  // namespace Plexa

#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Compare.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/FilePanel.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/Vector.h"
#include "framework/system/Task.h"
#include "instrument/ui/Admin.h"
#include "instrument/ui/NimbusTask.h"
#include "services/nimbus/ContentJobs.h"
#include "shell/FolderMonitor.h"

#include <cstdint>

namespace Plexa::Nimbus {

/// The "Content" tab of the admin frame: the selected product's source
/// folder (a local path of the frame under kContent), every file below it
/// whose extension is one of the product database's file types, their count
/// and size, and the button that publishes them. The list is collected on a
/// worker, again whenever the product, the folder or the folder's files
/// change; one job runs at a time, under a progress overlay, and its result
/// comes back in the clock hook. Main thread only, but for the job.
class Admin::ContentPanel final : public Admin::AbstractPanel {
  VANTOR_OBJECT_CLASS(ContentPanel, Admin::AbstractPanel, "Plexa::Nimbus::Admin::ContentPanel")
 public:
  /// Extensions, compared without regard to case.
  using TypeSet = Vantor::Sequence<Vantor::WString, Vantor::Detail::Null, Vantor::CaseInsensitive>;
  using RunFlag = Vantor::System::Task::RunFlagStruct;
  using Job = Task<Vantor::Object>::Job;

  using CollectData = Nimbus::CollectData;

  static constexpr Vantor::WStringView kContentLabel{L"Content", 7};
  static constexpr Vantor::WStringView kNoProduct{L"No Product", 10};
  static constexpr Vantor::WStringView kAddTo{L"Add to ", 7};
  static constexpr Vantor::WStringView kPleaseWait{L"Please wait...", 14};
  static constexpr Vantor::WStringView kSelectSource{L"Select Source Folder", 20};

  /// panel answers the folder chooser; it must outlive the panel.
  explicit ContentPanel(Admin& admin, Vantor::GLX::FilePanel& panel = Vantor::GLX::GetSystemFilePanel());
  ~ContentPanel() override;

  /// Worker: every file below root (a folder ending in "/") whose extension
  /// is in types, each folder's sub-folders before its files, each in
  /// case-insensitive order, with their sizes summed; the null object once
  /// running clears.
  static Vantor::Reference<Vantor::Object> CollectFilesBG(const RunFlag& running, Vantor::WStringView root,
                                                          const TypeSet& types);
  /// "<count> files, <megabytes, 2 decimals> mb".
  static Vantor::WString FormatSummary(unsigned int count, std::uint64_t bytes);
  /// "Please wait..." at 0, else "Encoding <percent, 1 decimal>%"; progress clamped to [0, 1].
  static Vantor::WString FormatProgress(float progress);

  /// Starts job on a worker unless a job is stored already (then job is dropped).
  void StartJob(const Job& job);
  /// The publish button's action for productID: the encoder located, then
  /// the list handed to a preparation job (ContentPreparation.h), whose
  /// result the clock hook publishes. Nothing while a job is stored.
  void OnPublish(std::uint32_t productID);

  void OnRefresh() override {}
  void OnUpdate() override;
  void OnClock(float seconds) override;
  bool OnDropExternal(const Vantor::Object& data) override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

  const Vantor::Array<Vantor::WString>& GetPaths() const noexcept { return mPaths; }
  std::uint64_t GetTotalSize() const noexcept { return mTotal; }
  /// The job stored, or null.
  Task<Vantor::Object>* GetJob() const noexcept { return mJob.Get(); }
  Property<Vantor::GLX::Button>& GetSourceRow() noexcept { return mSource; }
  Property<Vantor::GLX::Object>& GetSummaryRow() noexcept { return mSummary; }
  Vantor::GLX::Vector& GetList() noexcept { return mList.GetScrolled(); }
  Vantor::GLX::Button& GetPublishButton() noexcept { return mPublish; }
  /// The monitor of the source folder, or null.
  ORV::FolderMonitor* GetMonitor() const noexcept { return mMonitor.Get(); }

 private:
  Vantor::GLX::Object& OnCreateItem(unsigned int index);
  /// The name of the product id in the product table; empty when none.
  Vantor::WString FindProductName(std::uint32_t productID) const;
  /// The content file types of the product database.
  TypeSet ReadTypes() const;
  void WatchFolder(Vantor::WStringView folder);
  void ChooseFolder(std::uint32_t productID);

  Vantor::GLX::FilePanel* mFilePanel;
  std::uint32_t mLastProduct = 0;
  Vantor::Array<Vantor::WString> mPaths;
  std::uint64_t mTotal = 0;
  Property<Vantor::GLX::Button> mSource;
  Vantor::GLX::ScrollerType<Vantor::GLX::Vector> mList;
  Property<Vantor::GLX::Object> mSummary;
  Vantor::GLX::Object mFooter;
  Vantor::GLX::Button mPublish;
  Vantor::Reference<Task<Vantor::Object>, false> mJob;
  Vantor::Reference<ORV::FolderMonitor, false> mMonitor;
};

}  // namespace Plexa::Nimbus

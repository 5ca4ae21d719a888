#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/FilePanel.h"
#include "instrument/ui/Admin.h"
#include "services/nimbus/RecordKeys.h"

#include <cstdint>

// The "Resources" tab of the admin frame: the selected product's cover art,
// background, summary, description and specifications, each as the local
// file the administrator picked (a local path of the frame under the
// resource's key) and as the product record's chunk on the server (fetched
// into the record store's cache). Both are shown with their checksum and
// size, one of them is previewed, and a resource moves either way: upload,
// save local, delete on the server, forget the local file.
//
// Saved state, the frame's local setting kResources (5 bytes):
//
//   offset  size  field
//   ------  ----  -------------------------------------------
//   0       4     the resource key, least significant byte first
//   4       1     the side shown: 0 local, 1 cloud
//
// A shorter value, a key of no resource or a side above 1 leaves the
// initial resource and side.

namespace Plexa::Nimbus {

class Admin::ResourcesPanel final : public Admin::AbstractPanel {
  VANTOR_OBJECT_CLASS(ResourcesPanel, Admin::AbstractPanel, "Plexa::Nimbus::Admin::ResourcesPanel")
 public:
  /// A resource's kind: text is shown as markup.
  enum ResourceType : std::uint32_t { kTextResource = 0, kImageResource = 1 };
  enum Side : std::uint8_t { kLocalSide = 0, kCloudSide = 1 };

  static constexpr unsigned int kResourceCount = 5;
  static constexpr Descriptor kResourceIDs[kResourceCount] = {kCoverArt, kBackground, kSummary, kDescription, kSpecs};
  static constexpr Vantor::WStringView kResourcesLabel{L"Resources", 9};
  static constexpr Vantor::WStringView kNotFound{L"Not found", 9};
  static constexpr Vantor::WStringView kSaveTitle{L"Save Resource", 13};
  static constexpr Vantor::WStringView kOpenTitle{L"Open Resource", 13};

  static ResourceType TypeOf(const Descriptor& resource) noexcept {
    return resource.image ? kImageResource : kTextResource;
  }
  /// "jpg", "png" for images, "txt" for anything else.
  static Vantor::Array<Vantor::WString> GetFileExtensionsForType(std::uint32_t type);
  /// The label of one side: the checksum's bytes, least significant first,
  /// as hex, then " (", the megabytes with two decimals, "mb)"; "Not found"
  /// for no bytes.
  static Vantor::WString DescribeBytes(Vantor::ArrayViewOfType<const unsigned char> bytes);
  /// "Invalid file type (*.jpg, *.png supported)" and the like.
  static Vantor::WString DescribeInvalidType(std::uint32_t type);

  /// panel answers the file dialogs; it must outlive the panel.
  explicit ResourcesPanel(Admin& admin, Vantor::GLX::FilePanel& panel = Vantor::GLX::GetSystemFilePanel());
  /// Stores the resource and the side under kResources.
  ~ResourcesPanel() override;

  /// The next update fetches the resource from the server again.
  void OnRefresh() override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;
  using Admin::AbstractPanel::OnDropExternal;
  /// A file dropped on the button of resource index: it becomes that
  /// resource's local file when its extension is one of the type's
  /// (exactly, case and all), else a notification refuses it. Handled.
  bool OnDropExternal(unsigned int index, Vantor::GLX::Msg& msg);

  /// panel answers the file dialogs from now on; it must outlive the panel.
  void SetFilePanel(Vantor::GLX::FilePanel& panel) noexcept { mFilePanel = &panel; }

  /// Picks the current resource's local file ("Open Resource").
  void OpenResource();
  /// Sends the local file as the record's chunk.
  void UploadResource();
  /// Writes the server copy where the administrator says, which becomes the local file.
  void SaveLocal();
  /// Empties the record's chunk on the server.
  void DeleteOnServer();
  /// Forgets the local file.
  void ForgetLocal();

  Vantor::Key32 GetResourceKey() const noexcept { return mResourceKey; }
  std::uint32_t GetResourceType() const noexcept { return mResourceType; }
  std::uint8_t GetSide() const noexcept { return mSide; }
  const Vantor::Array<unsigned char>& GetLocalBytes() const noexcept { return mLocalBytes; }
  const Vantor::Array<unsigned char>& GetCloudBytes() const noexcept { return mCloudBytes; }
  Vantor::GLX::Button& GetResourceButton(unsigned int index) noexcept { return mResourceButtons[index]; }
  Vantor::GLX::Object& GetPreviewArea() noexcept { return mPreview; }
  Vantor::GLX::Button& GetLocalButton() noexcept { return mLocal; }
  Vantor::GLX::Button& GetCloudButton() noexcept { return mCloud; }
  Vantor::GLX::Object& GetMatch() noexcept { return mMatch; }
  Vantor::GLX::Button& GetUploadButton() noexcept { return mUpload; }
  Property<Vantor::GLX::Button>& GetSourceRow() noexcept { return mSource; }

 private:
  /// The resource of the key, or null.
  static const Descriptor* Find(Vantor::Key32 key) noexcept;
  void ReadSavedState();
  void OpenMenu();
  void ShowPreview(Vantor::WStringView path);
  /// path becomes the local file of the current resource, shown on the local side.
  void TakeLocal(Vantor::WStringView path);
  void SendChunk(Vantor::Array<unsigned char> bytes);

  Vantor::GLX::FilePanel* mFilePanel;
  Vantor::Key32 mResourceKey = kCoverArt.GetKey();
  std::uint32_t mResourceType = kImageResource;
  std::uint32_t mFetchedProduct = 0;
  Vantor::Key32 mFetchedResource = kCoverArt.GetKey();
  std::uint8_t mSide = kLocalSide;
  Vantor::Array<unsigned char> mLocalBytes;
  Vantor::Array<unsigned char> mCloudBytes;
  Vantor::GLX::Object mResourceRow;
  Vantor::GLX::Button mResourceButtons[kResourceCount];
  Property<Vantor::GLX::Button> mSource;
  Vantor::GLX::Object mPreview;
  Vantor::GLX::Object mFooter;
  Vantor::GLX::Button mLocal;
  Vantor::GLX::Button mCloud;
  Vantor::GLX::Object mMatch;
  Vantor::GLX::Button mUpload;
};

}  // namespace Plexa::Nimbus

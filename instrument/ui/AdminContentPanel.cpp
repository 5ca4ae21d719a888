#include "instrument/ui/AdminContentPanel.h"

#include "instrument/ui/ContentPreparation.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/Directory.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/Label.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Library.h"
#include "framework/system/Services.h"
#include "services/nimbus/Entry.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Cells.h"
#include "shell/DialogButton.h"
#include "shell/DialogTexts.h"
#include "shell/Graphics.h"
#include "shell/Library.h"
#include "shell/Progress.h"
#include "shell/ShellOverlay.h"
#include "shell/StyledType.h"

#include <algorithm>
#include <cstring>

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Table = ORV::Database::Table;
using Record = Table::RecordType;
using Column = ORV::Database::Column;
using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
using PathItem = ORV::StyledType<GLX::Label, 7>;

constexpr Vantor::Key32 kList{"List"};
constexpr Vantor::Key32 kFooter{"Footer"};
constexpr double kBytesPerMegabyte = 1048576.0;
constexpr Vantor::WStringView kFiles{L" files, ", 8};
constexpr Vantor::WStringView kMegabytes{L" mb", 3};
constexpr Vantor::WStringView kEncoding{L"Encoding ", 9};
constexpr Vantor::WStringView kPercent{L"%", 1};

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

Vantor::WString Join(Vantor::WStringView a, Vantor::WStringView b) {
  Vantor::WString joined(a);
  joined.Append(b);
  return joined;
}

/// One folder of a collection: its sub-folders first, then its files.
void Walk(const Vantor::System::Task::RunFlagStruct& running, Vantor::WStringView root, const Vantor::WString& relative,
          const Admin::ContentPanel::TypeSet& types, Admin::ContentPanel::CollectData& data) {
  if (!running) return;
  const Vantor::WString folder = Join(root, relative.GetView());
  const Vantor::File::Directory listing(folder.GetView(), true, running);
  for (const auto& sub : listing.folders) Walk(running, root, Join(relative.GetView(), sub.key.GetView()), types, data);
  for (const auto& file : listing.files) {
    if (!running) return;
    const Vantor::WString extension(Vantor::File::GetExtension(file.key.GetView()));
    if (types.Search(extension) == Admin::ContentPanel::TypeSet::kNotFound) continue;
    const Vantor::WString path = Join(folder.GetView(), file.key.GetView());
    data.paths.Append(path);
    const Vantor::Reference<Vantor::System::File> stream = Vantor::System::File::CreateRead(path.GetView(), true);
    data.total += static_cast<std::uint32_t>(stream->GetSize());
  }
}

}  // namespace

Admin::ContentPanel::ContentPanel(Admin& admin, GLX::FilePanel& panel)
    : AbstractPanel(admin),
      mFilePanel(&panel),
      mSource(admin, Vantor::WStringView(L"Source", 6)),
      mSummary(admin, Vantor::WStringView(L"Content Summary", 15)) {
  mSource.value.EnableAutoFit(false, true);
  GLX::SetTextClip(mSource.value, GLX::Text::kClipPath, Vantor::Key32());
  mPublish.SetStyle(admin.GetTabStyle());
  mList.GetScrolled().SetCreateCallback([this](unsigned int index) -> GLX::Object& { return OnCreateItem(index); });
  for (GLX::Object* row : {static_cast<GLX::Object*>(&mSource), static_cast<GLX::Object*>(&mList),
                           static_cast<GLX::Object*>(&mSummary), &mFooter}) {
    const bool list = row == &mList;
    row->SetAlignment(GLX::kPositioningInline, list ? GLX::kOrientationFit : GLX::kOrientationNear,
                      GLX::kOrientationFit);
    row->SetParent(*this);
  }
  mPublish.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mPublish.SetParent(mFooter);
  ORV::DisableButton(mPublish, kNoProduct);
}

Admin::ContentPanel::~ContentPanel() {
  // The job's release stops it and waits for its worker.
  mJob = nullptr;
  mMonitor = nullptr;
  mPublish.Detach();
  for (GLX::Object* row : {static_cast<GLX::Object*>(&mSource), static_cast<GLX::Object*>(&mList),
                           static_cast<GLX::Object*>(&mSummary), &mFooter})
    row->Detach();
}

Vantor::Reference<Vantor::Object> Admin::ContentPanel::CollectFilesBG(const RunFlag& running, Vantor::WStringView root,
                                                                      const TypeSet& types) {
  Vantor::Reference<CollectData> data(*new (Vantor::Heap{}) CollectData());
  Walk(running, root, Vantor::WString(), types, *data);
  if (!running) return Vantor::Reference<Vantor::Object>();
  return Vantor::Reference<Vantor::Object>(data.Get());
}

Vantor::WString Admin::ContentPanel::FormatSummary(unsigned int count, std::uint64_t bytes) {
  Vantor::WString text = Vantor::ToWString(count);
  text.Append(kFiles);
  text.Append(Vantor::ToWString(static_cast<double>(bytes) / kBytesPerMegabyte, 2).GetView());
  text.Append(kMegabytes);
  return text;
}

Vantor::WString Admin::ContentPanel::FormatProgress(float progress) {
  progress = std::clamp(progress, 0.0f, 1.0f);
  if (progress == 0) return Vantor::WString(kPleaseWait);
  Vantor::WString text(kEncoding);
  text.Append(Vantor::ToWString(static_cast<double>(progress) * 100.0, 1).GetView());
  text.Append(kPercent);
  return text;
}

void Admin::ContentPanel::StartJob(const Job& job) {
  if (mJob.Get()) return;
  mJob = new (Vantor::Heap{}) Task<Vantor::Object>(job);
  mJob->Start();
  EnableOnClock(true);
}

void Admin::ContentPanel::OnUpdate() {
  AbstractPanel::OnUpdate();
  const std::uint32_t product = mAdmin->GetSelectedProduct();
  GetList().Clear();
  if (product == 0) {
    GLX::SetText(mSource.value, Vantor::WString(), Vantor::Key32());
    GLX::SetText(mSummary.value, Vantor::WString(), Vantor::Key32());
    ORV::DisableButton(mPublish, kNoProduct);
    mMonitor = nullptr;
    return;
  }
  const Vantor::WString folder = mAdmin->GetLocal(product, kContent, Vantor::WStringView());
  GLX::SetText(mSource.value, folder, Vantor::Key32());
  if (product != mLastProduct) {
    mLastProduct = product;
    const TypeSet types = ReadTypes();
    const Vantor::WString root(folder);
    StartJob([root, types](const RunFlag& running, float&) { return CollectFilesBG(running, root.GetView(), types); });
    WatchFolder(folder.GetView());
  }
  GetList().SetNumItem(mPaths.GetSize());
  GLX::SetText(mSummary.value, FormatSummary(mPaths.GetSize(), mTotal), Vantor::Key32());
  Vantor::WString label(kAddTo);
  label.Append(FindProductName(product).GetView());
  ORV::EnableButton(mPublish, label.GetView(), [this, product] { OnPublish(product); });
}

void Admin::ContentPanel::OnPublish(std::uint32_t product) {
  // A stored job would drop this one.
  if (mJob.Get()) return;
  const Vantor::WString encoder =
      LocateEncoder(ORV::global->GetSettings(), Vantor::System::GetModifierKeys(), *mFilePanel);
  // A copy: the list stays, and shows the files again as soon as the job is
  // done, where it used to stay empty until the folder changed.
  const Vantor::Array<Vantor::WString> paths = mPaths;
  StartJob([product, encoder, paths](const RunFlag& running, float& progress) {
    return PrepareContentBG(running, progress, product, encoder, paths);
  });
}

void Admin::ContentPanel::WatchFolder(Vantor::WStringView folder) {
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  mMonitor = nullptr;
  mMonitor = ORV::FolderMonitor::Create(
                 folder, true,
                 [self](const Vantor::WString&, std::uint64_t) {
                   GLX::Core::Object* object = self.Get();
                   if (!object->IsA<ContentPanel>()) return;
                   auto& panel = static_cast<ContentPanel&>(*object);
                   panel.mLastProduct = 0;
                   panel.Update();
                 },
                 0)
                 .Get();
}

void Admin::ContentPanel::OnClock(float seconds) {
  AbstractPanel::OnClock(seconds);
  if (!mJob.Get()) {
    EnableOnClock(false);
    return;
  }
  const Vantor::Reference<ORV::Graphics> look(&ORV::Graphics::Aquire());
  if (mJob->IsBusy()) {
    ORV::ShowProgressOverlay(*this, FormatProgress(mJob->GetProgress()).GetView(), look->overlay, ORV::kOverlayID);
    return;
  }
  Vantor::Object& result = mJob->GetResult();
  if (result.IsA<CollectData>()) {
    const auto& collected = static_cast<const CollectData&>(result);
    mPaths = collected.paths;
    mTotal = collected.total;
  } else if (result.IsA<PublishData>()) {
    Publish(static_cast<PublishData&>(result), *mProducts, *mContent);
  }
  mJob = nullptr;
  EnableOnClock(false);
  Update();
  ORV::DiscardOverlay(*this, ORV::kOverlayID);
}

bool Admin::ContentPanel::OnDropExternal(const Vantor::Object& data) {
  if (!data.IsA<Paths>()) return false;
  const std::uint32_t product = mAdmin->GetSelectedProduct();
  if (product == 0) return true;
  const Vantor::Array<Vantor::WString>& paths = static_cast<const Paths&>(data).GetValue();
  if (paths.Empty() || !Vantor::System::IsFolder(paths[0].GetView())) return true;
  const Vantor::WString folder = Vantor::File::CorrectDirectory(paths[0].GetView());
  if (folder.Empty()) return true;
  mAdmin->SetLocal(product, kContent, folder.GetView());
  mLastProduct = 0;
  return true;
}

bool Admin::ContentPanel::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  const unsigned char click = GLX::IsClick(msg);
  if (!click) return GLX::IsKey(msg, GLX::MsgID::kKeyDown) == Vantor::System::kKeyEscape;
  const std::uint32_t product = mAdmin->GetSelectedProduct();
  if (&source == &mSource.value && product != 0) {
    if (click & 2) {
      mAdmin->RemoveLocal(product, kContent);
      mAdmin->Update();
    } else {
      ChooseFolder(product);
    }
    mLastProduct = 0;
  }
  return true;
}

void Admin::ContentPanel::ChooseFolder(std::uint32_t product) {
  Vantor::WString start = mAdmin->GetLocal(product, kContent, Vantor::WStringView());
  if (start.Empty()) start = Vantor::System::GetPath(Vantor::System::kFolderDesktop);
  const Vantor::WString chosen = GLX::ShowFolderDialog(kSelectSource, start.GetView(), *mFilePanel);
  if (!chosen.Empty()) mAdmin->SetLocal(product, kContent, chosen.GetView());
}

void Admin::ContentPanel::OnSetStyle(const GLX::Style& style) {
  AbstractPanel::OnSetStyle(style);
  auto& own = const_cast<GLX::Style&>(style);
  mList.SetStyle(own.QueryChildByID(kList, NullStyle()));
  mFooter.SetStyle(own.QueryChildByID(kFooter, NullStyle()));
}

GLX::Object& Admin::ContentPanel::OnCreateItem(unsigned int index) {
  const Vantor::Reference<ORV::Graphics> look(&ORV::Graphics::Aquire());
  const Vantor::WString& path = index < mPaths.GetSize() ? mPaths[index] : Vantor::WString();
  return *new (Vantor::Heap{}) PathItem(*look, path.GetView(), GLX::Text::kClipPath);
}

Vantor::WString Admin::ContentPanel::FindProductName(std::uint32_t productID) const {
  Table& table = mProducts->GetTable();
  const Column* id = Quarry::Database::GetColumnByID(table, kProductID);
  const Column* name = Quarry::Database::GetColumnByID(table, kName);
  if (!id || !name) return Vantor::WString();
  const Vantor::Reference<Table::Results> content(const_cast<Table::Results*>(&table.GetContent()));
  for (const unsigned int row : content->GetIndices()) {
    const Record record(table, row);
    if (Quarry::GetCell32(record, *id) == productID) return Vantor::ToWString(Quarry::GetCellText(record, *name));
  }
  return Vantor::WString();
}

Admin::ContentPanel::TypeSet Admin::ContentPanel::ReadTypes() const {
  TypeSet types;
  for (const Vantor::CStringView type : GetFileTypes(*mProducts)) types.Retrieve(Vantor::ToWString(type));
  return types;
}

}  // namespace Plexa::Nimbus

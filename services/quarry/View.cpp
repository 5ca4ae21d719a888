#include "services/quarry/View.h"

#include "framework/core/NullInstance.h"
#include "services/quarry/Session.h"

#include <array>

// The view's children, oldest first: the header, inline along the view's
// vertical flow, holding the client areas 0 to 3 inline from left to right;
// below it, once asked for, the database view, styled with "Content".

namespace Quarry {

namespace {

using Vantor::GLX::Object;

Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Object>::instance; }

/// The content style of the view's style; the lookup changes nothing.
Vantor::GLX::Style& ContentStyle(const Vantor::GLX::Style& style) {
  return const_cast<Vantor::GLX::Style&>(style).QueryChildByID(
      Vantor::Key32("Content"), *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance);
}

class ViewImpl final : public View {
 public:
  ViewImpl(Vantor::Key32 client, Repository repository) : mClient(client), mRepository(repository) {
    SetAxis(true, false, false, false);
    mHeader.SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationFit, Vantor::GLX::kOrientationFit);
    for (Object& area : mAreas) {
      area.SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
      area.SetParent(mHeader);
    }
    mHeader.SetParent(*this);
  }
  ~ViewImpl() override {
    if (mDatabaseView.Get()) mDatabaseView->Detach();
    for (Object& area : mAreas) area.Clear();
    mHeader.Detach();
  }

  void SetClientID(Vantor::Key32 client) override { mClient = client; }
  Vantor::Key32 GetClientID() const override { return mClient; }
  void EnableBigView(bool on) override {
    mBigView = on;
    Update();
  }
  bool BigViewEnabled() const override { return mBigView; }
  Object& GetClientArea(unsigned int index) override { return index < kClientAreas ? mAreas[index] : NullObject(); }
  DatabaseView& GetDatabaseView() override {
    Database& database = mSession->Retrieve(mRepository.first, mRepository.second);
    if (mDatabaseView.Get() && &mDatabaseView->GetDatabase() == &database) return *mDatabaseView;
    if (mDatabaseView.Get()) mDatabaseView->Detach();
    mDatabaseView = DatabaseView::Create(database).Get();
    mDatabaseView->SetStyle(ContentStyle(GetAppliedStyle()));
    mDatabaseView->SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationFit,
                                Vantor::GLX::kOrientationFit);
    mDatabaseView->SetParent(*this);
    return *mDatabaseView;
  }
  void OnSetStyle(const Vantor::GLX::Style& style) override {
    if (mDatabaseView.Get()) mDatabaseView->SetStyle(ContentStyle(style));
  }
  void Decode(Vantor::Data::Decoder&) override {}
  void Encode(Vantor::Data::Encoder&) const override {}

 private:
  Vantor::Reference<Session> mSession{&Session::Aquire(false)};
  Vantor::Key32 mClient;
  Repository mRepository;
  bool mBigView = false;
  Object mHeader;
  std::array<Object, kClientAreas> mAreas;
  Vantor::Reference<DatabaseView, false> mDatabaseView;
};

}  // namespace

Vantor::Reference<View> View::Create(Vantor::Key32 client, Repository repository, const Vantor::GLX::Style& style) {
  Vantor::Reference<View> view(*new (Vantor::Heap{}) ViewImpl(client, repository));
  view->SetStyle(style);
  return view;
}

}  // namespace Quarry

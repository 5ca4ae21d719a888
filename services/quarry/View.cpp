/*
 * Shows one repository at a time under a header and switches between repositories. Open and Decode
 * set mRepository and ask for an update; OnUpdate then calls Aquire, which saves the old database
 * view's state in mStates, builds the new view and gives it the state kept for its repository.
 * Signed out, OnUpdate shows the null namespace and leaves mRepository alone. Lists of
 * repositories arrive through request callbacks that hold a bare this, so the destructor aborts
 * the requests. The static methods sort menu entries and convert the saved state and the last open
 * repository.
 */
#include "services/quarry/View.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/WhileAlive.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Services.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/Constants.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/Header.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Request.h"
#include "services/quarry/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/Login.h"
#include "shell/ShellOverlay.h"
#include "shell/tether/Account.h"

#include <cstring>

// The view's children, oldest first: the header (a Quarry::Header), inline
// along the view's vertical flow, and below it the database view of the open
// repository, styled with "Content". Signed out, the null namespace's
// database is shown under an overlay with a "Login" button.

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Object;

Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Object>::instance; }

GLX::Style& Child(const GLX::Style& style, const char* name) {
  return const_cast<GLX::Style&>(style).QueryChildByID(Vantor::Key32(name),
                                                       *Vantor::Detail::NullInstance<GLX::Style>::instance);
}

/// The item property holding the repository a menu entry opens (StateKey).
constexpr Vantor::Key32 kEntryRepository{"Repository"};

// Each byte becomes one unit, with no decoding. The step through unsigned char keeps bytes above
// 127 from being sign-extended where char is signed: 0xE9 gives 0x00E9, not 0xFFE9.
Vantor::WString Widen(Vantor::CStringView text) {
  Vantor::WString wide;
  for (const char c : text) wide.Append(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

class ViewImpl final : public View {
 public:
  // Only the header is set up here. The database view waits for the first update, so that Create
  // can set the style before Aquire passes it on.
  ViewImpl(Vantor::Key32 client, Repository repository) : mClient(client), mRepository(repository) {
    SetAxis(true, false, false, false);
    mHeader->EnableAutoFit(false, true, true);
    mHeader->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    for (unsigned int index = 0; index < kClientAreas; ++index) {
      Object& area = mHeader->GetClientArea(index);
      area.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
      area.SetParent(*mHeader);
    }
    mHeader->SetParent(*this);
  }
  ~ViewImpl() override {
    // ORV::global is used only while the library exists; Create makes the same test before it
    // reads the setting back.
    if (ORV::Library::Exists()) WriteOpenRepository(ORV::global->GetSettings(), mRepository);
    // Both sets of requests are aborted before the header and the database view are taken apart,
    // since their callbacks work on them.
    for (auto& request : mRequests) request.value->OnAbort();
    for (auto& request : mOpening) request.value->OnAbort();
    if (mDatabaseView.Get()) mDatabaseView->Detach();
    ORV::DiscardOverlay(*this, GLX::kOverlayID);
    // Left open on the window's foreground, the menu would offer this view's repositories.
    mHeader->GetRepositoryPopup().GetBehaviour().Close();
    mHeader->Detach();
    Clear();
  }

  void SetClientID(Vantor::Key32 client) override { mClient = client; }
  Vantor::Key32 GetClientID() const override { return mClient; }
  void EnableBigView(bool on) override {
    mFlags = static_cast<unsigned char>(on ? mFlags | DatabaseViewImpl::kBigView : mFlags & ~DatabaseViewImpl::kBigView);
    Update();
    // GetDatabaseView builds the view if there is none yet, so there is one to take the flags.
    static_cast<DatabaseViewImpl&>(GetDatabaseView()).SetViewFlags(mFlags);
  }
  bool BigViewEnabled() const override { return (mFlags & DatabaseViewImpl::kBigView) != 0; }
  Object& GetClientArea(unsigned int index) override {
    return index < kClientAreas ? mHeader->GetClientArea(index) : NullObject();
  }
  // Nothing is switched here. Until Aquire runs, GetRepository already names the new repository
  // while the old database is still on show.
  void Open(Repository repository) override {
    mRepository = repository;
    Update();
  }
  Repository GetRepository() const override { return mRepository; }
  DatabaseView& GetDatabaseView() override {
    // Signed out, once an update showed the null database, that is the view:
    // building the repository's here would have the next update replace it.
    if (!(mSignedOutShown && Session::GetUserID() == 0)) Aquire(mRepository);
    // Set in both cases: by the Aquire above, or by the one in the update that showed the null
    // database.
    return *mDatabaseView;
  }
  void Decode(Vantor::Data::Decoder& decoder) override {
    Repository repository;
    States states;
    // ReadState fills the locals, so bytes it refuses leave the open repository and the stored
    // states as they were.
    if (!ReadState(decoder, repository, states)) return;
    mRepository = repository;
    mStates = std::move(states);
    Update();
  }
  void Encode(Vantor::Data::Encoder& encoder) const override {
    // The open database view's state is saved only when another replaces it:
    // the stored state carries the current one too.
    States states = mStates;
    if (mDatabaseView.Get()) {
      const Database& database = mDatabaseView->GetDatabase();
      // The key comes from the database on show, not from mRepository: signed out the two can
      // differ, and the null database's state must not replace the repository's.
      Vantor::Array<unsigned char>& bytes = states.Retrieve(StateKey({database.GetDomain(), database.GetClassKey()}));
      bytes.Clear();
      Vantor::Data::Encoder into(bytes);
      mDatabaseView->Encode(into);
    }
    WriteState(encoder, mRepository, states);
  }

  void OnSetStyle(const GLX::Style& style) override {
    // Kept for the views Aquire builds later. The pointer owns nothing, so the style must last
    // until another one is set.
    mContentStyle = &Child(style, "Content");
    mHeader->SetStyle(Child(style, "Header"));
    if (mDatabaseView.Get()) mDatabaseView->SetStyle(*mContentStyle);
  }

  /// A line of text across the overlay, floated over its middle where its style's margin puts it.
  static void AddMessage(Object& overlay, const GLX::Style& style, Vantor::WStringView text) {
    auto& message = *new (Vantor::Heap{}) Object();
    message.SetStyle(style);
    GLX::SetText(message, Vantor::WString(text), Vantor::Key32());
    message.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationCenter);
    message.SetParent(overlay);
  }

  /// The shell's login wizard over the view's window; a sign-in updates the view.
  static void ShowLoginDialog(ViewImpl& view, const GLX::Style& style) {
    // The overlay needs a window to lie over, and the cast below holds only for this type.
    if (!view.GetWindow().IsA<GLX::Window>()) return;
    Vantor::Reference<ViewImpl, false> keep(view);
    ORV::ShowLoginOverlay(
        static_cast<GLX::Window&>(view.GetWindow()),
        [keep] {
          // Asks the servers for a repository when none of theirs is open; the update after it
          // takes the overlay away once a user is signed in.
          keep->OpenServerRepository();
          keep->Update();
        },
        true, style,
        ORV::LoginFunction(&tether::Login), true);
  }

  void OnUpdate() override {
    mSignedOutShown = Session::GetUserID() == 0;
    if (mSignedOutShown) {
      // mRepository is not touched, so the same repository comes back after a sign-in unless
      // another one is opened.
      Aquire({kNullClass, Vantor::Key32(5381u)});
      const GLX::Style& overlayStyle = Child(GetAppliedStyle(), "Overlay");
      Object& overlay = ORV::AquireOverlay(*this, true, GLX::kOverlayID, overlayStyle);
      // An overlay that already has children is left alone, so repeated updates add no second
      // message or button. The message is therefore chosen once, when the overlay is first filled.
      if (!overlay.GetFirst()) {
        // Signed out by the server, not by the user: that, in place of what signing in gives.
        AddMessage(overlay, Child(overlayStyle, "Message"),
                   Cloud::HasSignInEnded() ? kSignInEndedMessage : kSignInMessage);
        auto& login = *new (Vantor::Heap{}) GLX::Button();
        login.SetStyle(Child(overlayStyle, "Button"));
        GLX::SetText(login, Vantor::WString(kLogin), Vantor::Key32());
        login.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
        login.SetParent(overlay);
        // The style is looked up at the click, not captured now, as another one may have been
        // applied by then.
        GLX::SetEventHandlerVoid(login, GLX::MsgID::kMouseDown,
                                 [this] { ShowLoginDialog(*this, Child(GetAppliedStyle(), "Overlay")); });
      }
      SetRepositoryText(Vantor::WString(kNoRepository));
    } else {
      ORV::DiscardOverlay(*this, GLX::kOverlayID);
      Database& database = Aquire(mRepository);
      // The name is read from the schema only while no activity runs. During one the activity
      // label is put up instead, and at its end OnClock asks for the update that comes through
      // this branch.
      if (!database.GetActivity()) {
        const Vantor::CStringView name =
            Vantor::File::PropertySheet::Format::GetString(database.GetSchemaProperties(), Vantor::Key32("name"));
        SetRepositoryText(name.Empty() ? Vantor::WString(kNoRepository) : Widen(name));
        if (name.Empty())
          mHeader->GetRepositoryPopup().SetState(GLX::kDisabledState);
        else
          mHeader->GetRepositoryPopup().ClearState(GLX::kDisabled);
        mHeader->GetRepositoryPopup().EnableMouse(true, false);
      } else {
        Object& label = mHeader->GetActivityLabel();
        label.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
        label.SetParent(*mHeader);
        GLX::Enter(label, GLX::kEnterFade);
        // From here OnClock rewrites the label at each tick until the activity is gone.
        EnableOnClock(true);
      }
    }
    mHeader->GetEditButton().Select((mFlags & DatabaseViewImpl::kEditMode) != 0);
  }

  void OnClock(float) override {
    Object& label = mHeader->GetActivityLabel();
    // Asked anew at each tick, as the database may have been switched or the activity may have
    // ended since the last one.
    const Database::Activity* activity = mDatabase.Get() ? mDatabase->GetActivity() : nullptr;
    if (!activity) {
      GLX::Exit(label, true);
      // The clock stops here; the update that follows starts it again if the database has a new
      // activity by then.
      EnableOnClock(false);
      Update();
      return;
    }
    GLX::SetText(label, ActivityText(activity->GetText(), activity->GetProgress()), Vantor::Key32());
    label.SendTop();
  }

  bool OnMessage(Object& source, GLX::Msg& msg) override {
    const Vantor::Key32 id = msg.GetID();
    if (id == GLX::MsgID::kMouseDown) {
      if (&source != &mHeader->GetEditButton()) return false;
      // The flag is held here and not only in the database view, so that Aquire can hand it to the
      // next one. The update brings the edit button in line with it.
      mFlags ^= DatabaseViewImpl::kEditMode;
      Update();
      if (mDatabaseView.Get()) static_cast<DatabaseViewImpl&>(*mDatabaseView).SetViewFlags(mFlags);
      return true;
    }
    if (id == GLX::MsgID::kKeyDown) {
      if (GLX::IsKey(msg, id) != static_cast<Vantor::System::KeyCode>(5)) return false;
      // A key can arrive before the first update, when there is no database yet.
      if (!mDatabase.Get()) Aquire(mRepository);
      if (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift)
        mDatabase->Rebuild();
      else
        mDatabase->Synchronise();
      return true;
    }
    // The menu is filled anew at each request, so its entries follow the namespaces the session
    // has at that moment.
    if (GLX::Menu* menu = GLX::GetPopupMenu(msg); menu && &source == &mHeader->GetRepositoryPopup()) {
      PopulateRepositories(*menu);
      return true;
    }
    // A split other than the header reports a change, and its first pane's size is passed on: at
    // 200, the header's right part is set to 200 and so is the first pane of the database view, if
    // that is a split. The header is left out because it is what gets adjusted here.
    if (id == GLX::MsgID::kTransaction && source.IsA<GLX::Split>() && &source != mHeader.Get()) {
      auto& split = static_cast<GLX::Split&>(source);
      const Object* first = static_cast<const Object*>(split.GetFirst());
      if (!first) return true;
      const float size = split.GetSplitSize(*first);
      mHeader->SetSplitSize(mHeader->GetRight(), size);
      if (mDatabaseView.Get())
        if (auto* pane = static_cast<Object*>(mDatabaseView->GetFirst()); pane && mDatabaseView->IsA<GLX::Split>())
          static_cast<GLX::Split&>(*mDatabaseView).SetSplitSize(*pane, size);
      return true;
    }
    return false;
  }

  Header& GetHeader() noexcept { return *mHeader; }
  unsigned char& GetFlags() noexcept { return mFlags; }

 private:
  // Returns the database of repository and makes sure that its view is the one on show. The order
  // of steps counts: the old view is encoded before it is detached, and the shared tab bar is
  // cleared before the new view gets the header.
  Database& Aquire(Repository repository) {
    Database& database = mSession->Retrieve(repository.first, repository.second);
    // Compares the objects, not the keys: if the session returns another database for the same
    // repository, a new view is built.
    if (mBuiltFor == &database && mDatabaseView.Get()) return database;
    mBuiltFor = &database;
    if (mDatabaseView.Get()) {
      const Database& old = mDatabaseView->GetDatabase();
      Vantor::Array<unsigned char>& bytes = mStates.Retrieve(StateKey({old.GetDomain(), old.GetClassKey()}));
      bytes.Clear();
      Vantor::Data::Encoder into(bytes);
      mDatabaseView->Encode(into);
      mDatabaseView->Detach();
    }
    mDatabase = &database;
    mHeader->GetTabBar().Clear();
    Vantor::Reference<DatabaseView> made = DatabaseView::Create(database);
    auto& view = static_cast<DatabaseViewImpl&>(*made);
    view.SetHeader(*mHeader);
    view.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    view.SetParent(*this);
    mDatabaseView = made.Get();
    // The state is looked up under the key it was saved with when this repository's view was last
    // replaced; without one the new view keeps its defaults.
    if (const Vantor::Array<unsigned char>* saved = mStates.SearchValue(StateKey(repository), nullptr)) {
      Vantor::Data::Decoder from(Vantor::ArrayViewOfType<const unsigned char>(saved->GetData(), saved->GetSize()));
      view.Decode(from);
    }
    // Set after Decode, so that edit mode and big view carry over from one database to the next
    // whatever the saved state did.
    view.SetViewFlags(mFlags);
    view.SetStyle(*mContentStyle);
    // When OnUpdate is the caller this can bring one more pass, which returns early at the
    // mBuiltFor test and so builds nothing again. For other callers it brings the header's texts
    // in line with the new database.
    Update();
    return database;
  }

  void SetRepositoryText(Vantor::WString&& text) {
    GLX::SetText(mHeader->GetRepositoryPopup(), std::move(text), Vantor::Key32());
  }

  void PopulateRepositories(GLX::Menu& menu) {
    menu.Clear();
    mWaiting = &menu.AddItem(kContactingServer, GLX::Text::Clip(0));
    // The menu can be gone before an answer arrives, so the callback holds it weakly and
    // OnRepositories tests for it.
    const Vantor::Detail::WeakReference<GLX::Core::Object> weak(&menu);
    for (const auto& space : mSession->GetNamespaces()) {
      const Vantor::Key32 domain = space.key;
      if (domain == kNullClass) continue;
      Keep(mRequests, domain, mSession->GetRepositories(
                       domain, AccessLevel::kRead,
                       [this, domain, weak](Vantor::ArrayViewOfType<const Quarry::Repository> repositories) {
                         OnRepositories(repositories, domain, weak);
                       },
                       [this, domain] { OnRepositoriesFailed(domain); }));
    }
    GLX::SetOnMenuSelect(menu, GLX::WhileAlive(*this, [](ViewImpl& view, Object& item, unsigned int) {
                           // The low half is the namespace and the high half the class key:
                           // 0x0000000700000002 gives namespace 2 and class key 7. The packing in
                           // StateKey has to match.
                           const std::uint64_t key =
                               Vantor::Data::Detail::Setter<std::uint64_t>::Get(item, kEntryRepository, 0);
                           const Repository repository{Vantor::Key32(static_cast<unsigned int>(key)),
                                                       Vantor::Key32(static_cast<unsigned int>(key >> 32))};
                           // An entry without the property, such as the waiting one, reads as 0
                           // and opens nothing.
                           if (repository.first != Vantor::Key32() && repository.second != Vantor::Key32())
                             view.Open(repository);
                         }));
  }

  using Requests = Vantor::Sequence<Vantor::Key32, Vantor::Reference<Request>>;
  /// Keeps request alive in requests under domain while the view lives, the one kept there before aborted.
  static void Keep(Requests& requests, Vantor::Key32 domain, Request& request) {
    // Retrieve stores request when domain has none yet and otherwise gives the earlier one. The
    // comparison below keeps a request from being aborted when the same one is passed in again.
    Vantor::Reference<Request>& kept = requests.Retrieve(domain, Vantor::Reference<Request>(request));
    if (kept.Get() != &request) {
      kept->OnAbort();
      kept = &request;
    }
  }

  /// A namespace a server answers: registered, neither the null nor the local one.
  bool IsServerDomain(Vantor::Key32 domain) const {
    return domain != kNullClass && domain != kLocalDomain &&
           mSession->GetNamespaces().SearchValue(domain, nullptr) != nullptr;
  }

  /// After a sign-in through the view's Login, which was for a server's
  /// content: unless a repository of a server is open, the first repository
  /// for the client, in the menu's order, of the first server namespace to
  /// answer with one opens.
  void OpenServerRepository() {
    if (IsServerDomain(mRepository.first)) return;
    for (const auto& space : mSession->GetNamespaces()) {
      const Vantor::Key32 domain = space.key;
      if (!IsServerDomain(domain)) continue;
      // Kept apart from mRequests, so that opening the menu, which asks the same namespaces, does
      // not abort these. The failure callback is empty: without an answer the open repository
      // stays.
      Keep(mOpening, domain,
           mSession->GetRepositories(
               domain, AccessLevel::kRead,
               [this, domain](Vantor::ArrayViewOfType<const Quarry::Repository> repositories) {
                 OnServerRepositories(repositories, domain);
               },
               [] {}));
    }
  }

  void OnServerRepositories(Vantor::ArrayViewOfType<const Quarry::Repository> repositories, Vantor::Key32 domain) {
    // A choice of the user's since the sign-in stands.
    if (IsServerDomain(mRepository.first)) return;
    // Open sets mRepository at once, so when several namespaces answer, the first one with an
    // entry wins and later answers return at the test above.
    for (const MenuSection& section : SortRepositories(repositories, mClient))
      if (section.entries.GetSize() != 0) {
        const GLX::Core::Context access;
        Open({domain, section.entries[0].key});
        return;
      }
  }

  void OnRepositories(Vantor::ArrayViewOfType<const Quarry::Repository> repositories, Vantor::Key32 domain,
                      const Vantor::Detail::WeakReference<GLX::Core::Object>& weak) {
    GLX::Core::Object* target = weak.Get();
    // The weak reference gives null once the menu is gone; the type test comes before the cast
    // because it refers to the base class.
    if (!target || !target->IsA<GLX::Menu>()) return;
    auto& menu = static_cast<GLX::Menu&>(*target);
    const GLX::Core::Context access;
    for (const MenuSection& section : SortRepositories(repositories, mClient)) {
      // Repositories outside any group stand first, under no header.
      if (!section.group.Empty()) GLX::AddMenuSection(menu, Widen(section.group.GetView()).GetView());
      for (const MenuEntry& entry : section.entries) {
        Object& item = menu.AddItem(Widen(entry.name.GetView()).GetView(), GLX::Text::Clip(0));
        Vantor::Data::Detail::Setter<std::uint64_t>::Set(item, kEntryRepository, StateKey({domain, entry.key}));
      }
    }
    // A server's answer ends the wait, but a local one does not, as the servers may still be
    // silent. Setting mWaiting to null keeps later answers from detaching the entry again.
    if (domain != kLocalDomain && mWaiting.Get()) {
      mWaiting->Detach();
      mWaiting = nullptr;
    }
  }

  void OnRepositoriesFailed(Vantor::Key32 domain) {
    // Once a server has answered, mWaiting is null and the failure of another is not shown in the
    // menu. After a failure the entry stays, so a later answer can still remove it.
    if (domain == kLocalDomain || !mWaiting.Get()) return;
    const GLX::Core::Context access;
    GLX::SetText(*mWaiting, Vantor::WString(Cloud::GetFailureText()), Vantor::Key32());
    // The server refused the sign-in: the view shows it signed out.
    if (Cloud::HasSignInEnded()) Update();
  }

  Vantor::Reference<Session> mSession{&Session::Aquire(false)};
  Vantor::Key32 mClient;
  Repository mRepository;
  /// Null until the first Aquire.
  Vantor::Reference<Database, false> mDatabase;
  // Only compared, in Aquire, and not dereferenced.
  const Database* mBuiltFor = nullptr;
  /// Whether the last update showed the null database for nobody signed in.
  bool mSignedOutShown = false;
  unsigned char mFlags = 0;
  // The null style until OnSetStyle, so that Aquire has a style to pass on even before one is set.
  GLX::Style* mContentStyle = Vantor::Detail::NullInstance<GLX::Style>::instance;
  Vantor::Reference<Header> mHeader{*new (Vantor::Heap{}) Header()};
  Vantor::Reference<DatabaseView, false> mDatabaseView;
  // The menu entry shown until a server answers; null when there is none.
  Vantor::Reference<Object, false> mWaiting;
  /// The menu's requests by namespace, and those of the repository a sign-in opens.
  Requests mRequests;
  Requests mOpening;
  // Encoded states of database views by StateKey, written when a view is replaced and read when
  // one is built for the same repository.
  States mStates;
};

/// Group and name texts compare by bytes as signed values, a prefix first.
int CompareSigned(Vantor::CStringView a, Vantor::CStringView b) {
  const std::size_t common = a.GetSize() < b.GetSize() ? a.GetSize() : b.GetSize();
  for (std::size_t i = 0; i < common; ++i) {
    // As signed values the bytes of non-ASCII UTF-8 characters come before ASCII: 0xC3 is -61 and
    // stands before 'A', which is 65.
    const auto x = static_cast<signed char>(a[i]);
    const auto y = static_cast<signed char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.GetSize() == b.GetSize() ? 0 : (a.GetSize() < b.GetSize() ? -1 : 1);
}

}  // namespace

Vantor::Array<View::MenuSection> View::SortRepositories(Vantor::ArrayViewOfType<const Quarry::Repository> repositories,
                                                        Vantor::Key32 client) {
  Vantor::Array<MenuSection> sections;
  for (const Quarry::Repository& repository : repositories) {
    Vantor::Data::Dynamic& properties = *repository.template Get<1>();
    // Skipped before a section is made for it, so each section has at least one entry.
    if (!CheckRelevance(properties, client)) continue;
    using Format = Vantor::File::PropertySheet::Format;
    MenuEntry entry;
    entry.key = repository.template Get<0>();
    entry.name = Vantor::CString(Format::GetString(properties, Vantor::Key32("name")));
    const int order = Vantor::ToInt(Format::GetString(properties, kOrderProperty));
    // Negated so that higher values come first: 5 becomes -5 and stands before 2, which becomes
    // -2. Only the low 8 bits count and are taken as signed, so 200 is read as -56, becomes 56 and
    // goes behind both.
    entry.order = static_cast<signed char>(-static_cast<signed char>(static_cast<unsigned char>(order)));
    const Vantor::CStringView group = Format::GetString(properties, Vantor::Key32("group"));
    // The sections stay sorted while they are filled: at ends on the group's own section or on the
    // place for a new one. The empty group compares below the others and so comes first.
    unsigned int at = 0;
    while (at < sections.GetSize() && CompareSigned(sections[at].group.GetView(), group) < 0) ++at;
    if (at == sections.GetSize() || CompareSigned(sections[at].group.GetView(), group) != 0) {
      MenuSection section;
      section.group = Vantor::CString(group);
      sections.Insert(at, std::move(section));
    }
    Vantor::Array<MenuEntry>& entries = sections[at].entries;
    unsigned int place = 0;
    // With <= an entry goes behind those of the same order and name, so equal entries stay in the
    // order they were given.
    while (place < entries.GetSize() &&
           (entries[place].order < entry.order ||
            (entries[place].order == entry.order && CompareSigned(entries[place].name.GetView(), entry.name.GetView()) <= 0)))
      ++place;
    entries.Insert(place, std::move(entry));
  }
  return sections;
}

Vantor::WString View::ActivityText(Vantor::WStringView text, float progress) {
  Vantor::WString label(text);
  // Exactly 0 gives the text with dots and no figure. Other values are fractions: 0.25 is shown as
  // 25 percent.
  if (progress == 0) {
    label.Append(Vantor::WStringView(L"...", 3));
    return label;
  }
  label.Append(L' ');
  label.Append(Vantor::ToWString(progress * 100.0f, 1).GetView());
  label.Append(kPercent);
  return label;
}

bool View::ReadState(Vantor::Data::Decoder& decoder, Repository& repository, States& states) {
  using Vantor::Data::Decode;
  // All reading is done on a copy, so decoder moves on only when the whole state was accepted.
  Vantor::Data::Decoder trial = decoder;
  std::uint32_t domain = 0;
  std::uint32_t classKey = 0;
  std::uint32_t count = 0;
  Decode(trial, domain);
  Decode(trial, classKey);
  Decode(trial, count);
  // Each entry takes at least its key and its length.
  if (trial.IsFailed() || trial.GetRemaining() / 12 < count) {
    decoder.Fail();
    return false;
  }
  States read;
  std::uint64_t last = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t key = 0;
    std::uint32_t size = 0;
    Decode(trial, key);
    Decode(trial, size);
    // Keys must rise strictly, so a duplicate is refused instead of replacing an earlier state.
    // The first key is exempt, as last is still 0 then and 0 may itself be a key.
    if (trial.IsFailed() || (i > 0 && key <= last) || trial.GetRemaining() < size) {
      decoder.Fail();
      return false;
    }
    const unsigned char* bytes = trial.Take(size);
    Vantor::Array<unsigned char>& entry = read.Retrieve(key);
    entry.SetSize(size);
    // For an empty state the pointers may be null, which memcpy does not allow even for a size of
    // 0.
    if (size) std::memcpy(entry.GetData(), bytes, size);
    last = key;
  }
  // The results are handed out only now, so a failure above leaves repository and states
  // unchanged.
  repository = {Vantor::Key32(domain), Vantor::Key32(classKey)};
  states = std::move(read);
  decoder = trial;
  return true;
}

// ReadState refuses keys that do not rise strictly, so states must be walked in key order. The
// head takes 12 bytes and each state 12 more before its own: a single state of 5 bytes makes 29.
void View::WriteState(Vantor::Data::Encoder& encoder, Repository repository, const States& states) {
  using Vantor::Data::Encode;
  Encode(encoder, static_cast<std::uint32_t>(repository.first.GetValue()));
  Encode(encoder, static_cast<std::uint32_t>(repository.second.GetValue()));
  Encode(encoder, static_cast<std::uint32_t>(states.GetSize()));
  for (const auto& entry : states) {
    Encode(encoder, entry.key);
    Encode(encoder, static_cast<std::uint32_t>(entry.value.GetSize()));
    encoder.Write(entry.value.GetData(), entry.value.GetSize());
  }
}

bool View::ReadOpenRepository(Vantor::Data::Dynamic& settings, Repository& repository) {
  const ORV::Bytes* value = ORV::FindSetting(settings, kOpenRepositorySetting);
  // A missing setting, or one of another length, leaves repository as the caller set it, which is
  // how Create keeps its default.
  if (!value || value->GetValue().GetSize() != 8) return false;
  std::uint32_t keys[2];
  std::memcpy(keys, value->GetValue().GetData(), sizeof keys);
  repository = {Vantor::Key32(keys[0]), Vantor::Key32(keys[1])};
  return true;
}

void View::WriteOpenRepository(Vantor::Data::Dynamic& settings, Repository repository) {
  // Namespace first, then class key, in the machine's byte order, just as ReadOpenRepository
  // copies them out.
  const std::uint32_t keys[2] = {repository.first.GetValue(), repository.second.GetValue()};
  Vantor::Array<unsigned char> bytes;
  bytes.SetSize(sizeof keys);
  std::memcpy(bytes.GetData(), keys, sizeof keys);
  ORV::StoreSetting(settings, kOpenRepositorySetting, std::move(bytes));
}

Vantor::Reference<View> View::Create(Vantor::Key32 client, Repository repository, const GLX::Style& style) {
  // The repository passed in is only the default: one stored by an earlier view replaces it.
  if (ORV::Library::Exists()) ReadOpenRepository(ORV::global->GetSettings(), repository);
  Vantor::Reference<View> view(*new (Vantor::Heap{}) ViewImpl(client, repository));
  // The style comes before the update, because the update can build the database view, which takes
  // its style from mContentStyle.
  view->SetStyle(style);
  view->Update();
  return view;
}

}  // namespace Quarry

/*
 * Connects a database view to an audition bar, drag and drop, and a queue of downloads. Item
 * events arrive through delegates set on the view: they audition, open or drag the item's path,
 * then mark the selection so that the next update reports it once. Queue changes and download
 * status signals do not touch the bars directly; they turn the clock on, and one tick rebuilds
 * both bar lists and turns it off again. Bars are matched to downloads by the key of the address,
 * which the queue, the Cancel and Ok handlers and the reuse of old bars share. Callbacks that can
 * outlive the manager hold it weakly.
 */
#include "instrument/ui/ViewManager.h"

#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleRef.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/app/Instance.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/Styles.h"
#include "services/nimbus/Locator.h"
#include "services/nimbus/RecordKeys.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace Plexa::Nimbus {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Object;
using Vantor::Data::Detail::Setter;
using Record = ORV::Database::Table::RecordType;
using DownloadItem = ORV::DownloadManager::Item;
using Status = ORV::DownloadManager::Status;

/// Where the drag listener of the running item drag is kept.
constexpr Vantor::Key32 kDragListener{};
/// What a database view keeps of the manager that set its delegates last.
using OwnerSetter = Setter<std::uintptr_t>;
constexpr Vantor::Key32 kOwnerKey{"Nimbus::ViewManager"};
/// The bag key of a menu message's context key.
constexpr Vantor::Key32 kMenuContextKey{0xD3799ACAu};

// The shared fallback of the style lookups below. A missing style is recognised by comparing its
// address with this one, as the audition bar's setup does.
GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// The child name of the Nimbus "Extensions" style; the null style without it.
GLX::Style& ExtensionsStyle(Vantor::Key32 name) {
  // The cast is needed because the lookup gives a const style, while the widgets here are styled
  // through a mutable reference.
  return const_cast<GLX::Style&>(StyleOrNull(StyleID::kNimbusExtensions)).QueryChildByID(name, NullStyle());
}
/// "ActionBar" > name.
GLX::Style& ActionBarStyle(Vantor::Key32 name) {
  return ExtensionsStyle(Vantor::Key32("ActionBar")).QueryChildByID(name, NullStyle());
}

// A weak reference whose target is gone still dereferences here, to one shared null object.
// Callers must make this test before they cast the result to a real type.
bool IsNullObject(const GLX::Core::Object& object) {
  return &object == Vantor::Detail::NullInstance<GLX::Core::Object>::instance;
}

/// The nearest main view at or above object, or null.
MainView* FindMainView(GLX::Core::Object& object) {
  // The object itself is tested before its parents. The climb ends at the null object, which
  // stands above the topmost parent, so the loop needs no separate test for the root.
  for (GLX::Core::Object* at = &object; !IsNullObject(*at); at = &at->GetParent())
    if (at->IsA<MainView>()) return static_cast<MainView*>(at);
  return nullptr;
}

/// The running framework instance whose engine the main view edits.
Instance* FindInstance(const MainView& view) {
  // The view does not know its instance, so the running hosts are searched for the one that owns
  // the same engine, compared by address. Both type tests must come before their casts, since the
  // list can hold hosts and clients of other kinds.
  for (Vantor::System::Instance& host : Vantor::System::Instance::GetList()) {
    if (!host.IsA<Vantor::System::AudioPlugin>()) continue;
    Vantor::System::AudioPlugin::Client& client = static_cast<Vantor::System::AudioPlugin&>(host).GetClient();
    if (!client.IsA<Instance>()) continue;
    Instance& instance = static_cast<Instance&>(client);
    if (&instance.GetEngine() == &view.GetModule()) return &instance;
  }
  return nullptr;
}

// Widens byte by byte, with no decoding of multi-byte characters, which suits the ASCII text
// formatted in this file. The step through unsigned char stops sign extension: where char is
// signed, the byte 0xE9 would otherwise widen as -23 and not as 233.
Vantor::WString Wide(const char* text) {
  Vantor::WString wide;
  for (const char* at = text; *at; ++at) wide.Append(static_cast<wchar_t>(static_cast<unsigned char>(*at)));
  return wide;
}

// Reads a counter that may be written at the same time. Relaxed order gives a whole value but no
// order against other memory, so it fits figures that are just displayed.
std::uint32_t Load(const std::uint32_t& value) noexcept { return __atomic_load_n(&value, __ATOMIC_RELAXED); }

/// The children of container, oldest first, detached: the pool bars are reused from.
Vantor::Array<Vantor::Reference<Object>> TakeChildren(Object& container) {
  Vantor::Array<Vantor::Reference<Object>> children;
  // References are gathered first and the children detached afterwards. Detaching inside this walk
  // would cut the sibling links it follows, and the references keep the children alive once they
  // have no parent.
  for (GLX::Core::Object* child = container.GetLast(); child; child = child->GetPrevious())
    children.Append(Vantor::Reference<Object>(static_cast<Object*>(child)));
  for (const Vantor::Reference<Object>& child : children) child->Detach();
  return children;
}

/// The bar of key from the set-aside ones, taken out of them; null when none.
Object* Reuse(Vantor::Array<Vantor::Reference<Object>>& aside, Vantor::Key32 key) {
  for (unsigned int i = 0; i < aside.GetSize(); ++i) {
    if (ViewManager::GetBarKey(*aside[i]) != key) continue;
    Object* bar = aside[i].Get();
    // The array may hold the last reference, so the bar is retained before its entry is removed.
    // The caller owes one Release, due once the bar has a parent again.
    bar->Retain();
    aside.Remove(i);
    return bar;
  }
  return nullptr;
}

/// The unused bars go back to the bottom of container, keyless, and leave.
void Dismiss(Object& container, Vantor::Array<Vantor::Reference<Object>>& aside) {
  for (const Vantor::Reference<Object>& bar : aside) {
    bar->SetParent(container);
    bar->SendBottom();
    // Reuse finds bars by this ID, so a leaving bar must lose its key. If the same download comes
    // back meanwhile, it gets a new bar; the leaving one is picked up by the next TakeChildren and
    // dismissed again.
    bar->SetID(Vantor::Key32(0u));
    GLX::Exit(*bar, true);
  }
  aside.Clear();
}

/// Places bar as the newest child of container.
void PlaceBar(Object& bar, Object& container) {
  bar.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  bar.SetParent(container);
}

}  // namespace

// The audition bar wrapper.

ViewManager::AuditionBarWrapper::AuditionBarWrapper(Quarry::DatabaseView& view) : mView(&view) {
  EnableOnAttachDetachWindow(true);
}

// The body runs before the members are destroyed, so the bar stops being a child while mBar still
// holds a reference to it.
ViewManager::AuditionBarWrapper::~AuditionBarWrapper() { Clear(); }

void ViewManager::AuditionBarWrapper::OnAttachWindow() {
  GLX::Core::Object* view = mView.Get();
  // The early returns leave the attach notification on, so a view that has no main view or
  // instance yet is tried again at the next attach.
  if (IsNullObject(*view)) return;
  MainView* main = FindMainView(view->GetParent());
  Instance* instance = main ? FindInstance(*main) : nullptr;
  // Without a main view there is no instance to audition through: no bar.
  if (!instance) return;
  mInstance = instance;
  mBar = new (Vantor::Heap{}) AuditionBar(*instance, main->GetHints());
  GLX::Style& style = ExtensionsStyle(Vantor::Key32("Audition"));
  // Without an "Audition" style the bar keeps the style it was made with.
  if (&style != &NullStyle()) mBar->SetStyle(style);
  mBar->EnableAudition(true);
  mBar->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  mBar->SetParent(*this);
  // The bar is made once: with the notification off, a later attach cannot make a second one.
  EnableOnAttachDetachWindow(false);
}

// The manager.

ViewManager::ViewManager(Quarry::Extension& extension, Quarry::DatabaseView& view)
    : mExtension(&extension), mDatabase(&view.GetDatabase()), mView(&view), mWrapper(view) {
  // The view stores the delegates and may live longer than the manager, so they capture a weak
  // reference and answer false once the manager is gone.
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  GLX::SetDelegate<Quarry::DatabaseView::ItemEvent>(view, [self](Object&, Quarry::DatabaseView::ItemEvent& event) {
    if (IsNullObject(*self.Get())) return false;
    static_cast<ViewManager*>(self.Get())->OnItemEvent(event);
    return true;
  });
  GLX::SetDelegate<Quarry::PopulateMenuMsg>(view, [self](Object&, Quarry::PopulateMenuMsg& msg) {
    if (IsNullObject(*self.Get())) return false;
    const Vantor::Key32 context = Setter<Vantor::Key32>::Get(msg, kMenuContextKey, Vantor::Key32());
    static_cast<ViewManager*>(self.Get())->OnPopulateMenu(msg.GetMenu(), context);
    return true;
  });
  // Stamps the view with this manager's address. The number is just compared in the destructor and
  // not turned back into a pointer, so a stale stamp does no harm.
  OwnerSetter::Set(view, kOwnerKey, reinterpret_cast<std::uintptr_t>(this));
  for (Object* container : {&mDownloadBars, &mStartBars}) container->SetAxis(true, false, false, false);
  mWrapper.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mWrapper.SetParent(view.GetClientArea(Quarry::DatabaseView::kFooterArea));
}

ViewManager::~ViewManager() {
  // The view may already be gone, in which case there are no delegates to take back.
  if (Quarry::DatabaseView* view = GetView()) {
    // A newer manager of the view keeps the delegates it set.
    if (OwnerSetter::Get(*view, kOwnerKey, 0) == reinterpret_cast<std::uintptr_t>(this)) {
      view->ClearDelegate(Quarry::DatabaseView::ItemEvent::kID);
      view->ClearDelegate(Quarry::PopulateMenuMsg::kID);
      view->OnRemoveObject(OwnerSetter::AddressOf(kOwnerKey));
    }
  }
  // The status listener calls back through a plain this pointer, so it goes before the parts its
  // clock tick would use.
  mStatus.reset();
  // The wrapper and both bar containers are members that were parented into the view's areas. They
  // must leave that tree before their storage ends with the manager.
  mWrapper.Detach();
  mDownloadBars.Detach();
  mStartBars.Detach();
  mDownloadBars.Clear();
  mStartBars.Clear();
  mQueue.Clear();
  mClasses.Clear();
  mExtension = nullptr;
}

// Gives nullptr, not the null object, once the view is gone, so callers need just an ordinary
// pointer test.
Quarry::DatabaseView* ViewManager::GetView() const noexcept {
  GLX::Core::Object* view = mView.Get();
  return IsNullObject(*view) ? nullptr : static_cast<Quarry::DatabaseView*>(view);
}

void ViewManager::RegisterDownloadClass(Vantor::Key32 classKey, StartFunction start, InstallFunction install,
                                        DoneFunction done) {
  mClasses.Retrieve(classKey) = DownloadClass{std::move(start), std::move(install), std::move(done)};
}

ORV::DownloadManager& ViewManager::Wake() {
  ORV::DownloadManager& manager = ORV::DownloadManager::Wake();
  mStatus.reset();
  mStatus.emplace(manager, [this] { EnableOnClock(true); });
  // The classes are handed over at each wake, so those registered since the last one reach the
  // manager before a download of theirs can start.
  for (const auto& entry : mClasses) manager.RegisterInstaller(entry.key, entry.value.install, entry.value.done);
  return manager;
}

void ViewManager::QueueDownload(Vantor::CStringView url, Vantor::Key32 classKey,
                                Vantor::ArrayViewOfType<const unsigned char> clientData) {
  ORV::DownloadManager& manager = Wake();
  const Vantor::Key32 key = ORV::DownloadManager::GetKey(url);
  // A download that is already active has its own live bar; offering it as well would show the
  // same address twice.
  if (manager.GetActive().Search(key) != ORV::DownloadManager::Items::kNotFound) return;
  mQueue.Retrieve(key) = QueuedDownload{classKey, Vantor::CString(url), Vantor::Array<unsigned char>(clientData)};
  EnableOnClock(true);
}

void ViewManager::ClearDownloadQueue() {
  if (mQueue.Empty()) return;
  mQueue.Clear();
  EnableOnClock(true);
}

void ViewManager::StartDownload(Vantor::Key32 key) {
  const unsigned int at = mQueue.Search(key);
  if (at == Queue::kNotFound) return;
  // The entry is moved out and removed before any callback runs. The start operation may then
  // change the queue without invalidating what is used here, and the offer is gone whether it
  // agrees or not.
  QueuedDownload entry = std::move(mQueue[at].value);
  mQueue.Remove(at);
  EnableOnClock(true);
  const DownloadClass* type = mClasses.SearchValue(entry.classKey, nullptr);
  if (!type || !type->start) return;
  // The start operation gets the entry's own data and may change it. The changed data is what goes
  // to the download manager below.
  if (!type->start(entry.classKey, entry.url.GetView(), entry.clientData)) return;
  Wake().Start(entry.url.GetView(), entry.classKey, entry.clientData.GetView());
}

Vantor::WString ViewManager::GetDownloadDescription(Vantor::Key32, Vantor::ArrayViewOfType<const unsigned char>) const {
  return Vantor::WString();
}

Vantor::WString ViewManager::GetItemPath(const Record& record, bool preview) const {
  return Locator::MakeCloudPath(*mDatabase, record, preview ? kPreview : kContent);
}

void ViewManager::OnUpdateSelection(const Quarry::DatabaseView::Selection&) {}

void ViewManager::OnPopulateMenu(GLX::Menu&, Vantor::Key32) {}

// Item events.

void ViewManager::OnItemEvent(const Quarry::DatabaseView::ItemEvent& event) {
  // Null until the wrapper has been attached below a main view. Selecting an item then falls
  // through to Audition, which does nothing without a bar.
  const AuditionBar* bar = mWrapper.GetBar();
  switch (event.GetType()) {
    case Quarry::DatabaseView::kItemSelected:
      if (bar && bar->CycleMode())
        Open(event.GetRecord());
      else
        Audition(event.GetRecord());
      break;
    case Quarry::DatabaseView::kItemActivated:
      Open(event.GetRecord());
      break;
    case Quarry::DatabaseView::kItemDragged:
      Drag(event.GetRecord(), event.GetItem());
      break;
    default:
      break;
  }
  // Set for event types without an action too, since a deselection also changes what
  // OnUpdateSelection has to see. Several events before one update give a single call.
  mSelectionChanged = true;
  Update();
}

void ViewManager::Audition(const Record& record) {
  const Vantor::WString path = GetItemPath(record, true);
  // An empty path means the record has nothing to play. Open and Drag keep the same rule, so a
  // derived view can make an item inert by returning an empty path.
  if (path.Empty()) return;
  if (AuditionBar* bar = mWrapper.GetBar()) bar->Audition(path.GetView());
}

void ViewManager::Open(const Record& record) {
  const Vantor::WString path = GetItemPath(record, false);
  if (path.Empty()) return;
  AuditionBar* bar = mWrapper.GetBar();
  if (!bar) return;
  bar->Open(path.GetView());
  // The open posts the preset's name for the header, which the open itself shows.
  if (Instance* instance = mWrapper.GetInstance()) instance->GetNetwork().GetNextMessage();
}

void ViewManager::Drag(const Record& record, Object& item) {
  const Vantor::WString path = GetItemPath(record, false);
  if (path.Empty()) return;
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(path.GetView());
  // The pool answers a path it cannot read with its one-frame null sample, of rate 1.
  if (sample->GetRate() != 1.0f) {
    // A readable sample is dragged as a reference to the whole of it, so a drop target gets the
    // loaded sample and need not read the path.
    const Vantor::Reference<DSP::SampleRefs> payload(new (Vantor::Heap{}) DSP::SampleRefs());
    payload->GetValue().Append(DSP::SampleRef{sample, 0, DSP::SampleRef::kAll});
    GLX::StartDrag(item, *payload, Vantor::System::MouseCursor(0), Vantor::System::MouseCursor(0));
  } else {
    using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
    const Vantor::Reference<Paths> payload(new (Vantor::Heap{}) Paths());
    payload->GetValue().Append(path);
    GLX::StartDrag(item, *payload, Vantor::System::MouseCursor(0), Vantor::System::MouseCursor(0));
  }
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  Vantor::Reference<Vantor::Object> listener =
      GLX::CreateDragListener([](GLX::Core::Object&) {},
                              [self](GLX::Core::Object&) {
                                if (IsNullObject(*self.Get())) return;
                                ViewManager& manager = *static_cast<ViewManager*>(self.Get());
                                if (AuditionBar* bar = manager.mWrapper.GetBar()) bar->StopAudition();
                                manager.OnRemoveObject(Vantor::Address::Of<Vantor::Object>(kDragListener));
                              });
  // Stored on the manager so that the listener stays alive during the drag. Its second callback
  // stops the audition and takes the listener out again.
  OnStoreObject(Vantor::Address::Of<Vantor::Object>(kDragListener), listener);
}

void ViewManager::OnUpdate() {
  Object::OnUpdate();
  if (!mSelectionChanged) return;
  // Cleared before the call, so that an item event raised inside OnUpdateSelection sets the flag
  // anew and is not lost.
  mSelectionChanged = false;
  if (Quarry::DatabaseView* view = GetView()) OnUpdateSelection(view->GetSelection());
}

// Bars.

Vantor::Key32 ViewManager::GetBarKey(const Object& bar) { return bar.GetID(); }

Vantor::WString ViewManager::SizeText(std::uint64_t bytes) {
  char text[48];
  // The limit itself still counts as megabytes: 1073741824 bytes give " (1024mb)", and 5000000
  // bytes give " (4mb)" because the division drops the remainder.
  if (bytes <= 0x40000000u) {
    std::snprintf(text, sizeof text, " (%llumb)", static_cast<unsigned long long>(bytes / 1048576u));
  } else {
    // Example: 2000000000 bytes are about 1.8626 GiB, which is shown as " (1.86gb)".
    const float gib = static_cast<float>(bytes) * (1.0f / 1073741824.0f);
    std::snprintf(text, sizeof text, " (%.2fgb)", static_cast<double>(std::round(gib * 100.0f) / 100.0f));
  }
  return Wide(text);
}

const GLX::Value* ViewManager::GetBarValue(const Object& bar) {
  // The cast only lets a const bar reach the bag lookup, under the same key that SetBarValue
  // stores with.
  return Setter<GLX::Value>::Get(const_cast<Object&>(bar), Vantor::Key32());
}

namespace {

/// The bar's Value, made on first use. It is the bar's own object, not the
/// knob's member, so that the slider layer's state may outlive the knob.
void SetBarValue(Object& bar, float value) {
  GLX::Value* stored = Setter<GLX::Value>::Get(bar, Vantor::Key32());
  if (!stored) {
    stored = new (Vantor::Heap{}) GLX::Value();
    Setter<GLX::Value>::Set(bar, Vantor::Key32(), *stored);
  }
  stored->Set(value);
  bar.Redraw();
}

}  // namespace

void ViewManager::ShowStatus(Object& bar, const DownloadItem& item) {
  const Status status = item.status.load(std::memory_order_relaxed);
  const std::uint32_t total = Load(item.progress.Get<0>());
  const std::uint32_t done = Load(item.progress.Get<1>());
  switch (status) {
    case ORV::DownloadManager::kStatusWatching:
      GLX::SetText(bar, Vantor::WString(kDownloading), Vantor::Key32());
      return;
    case ORV::DownloadManager::kStatusDownloading:
    case ORV::DownloadManager::kStatusPaused:
    case ORV::DownloadManager::kStatusPendingInstall: {
      // This test must come before the size is worked out, because the marker is the largest
      // 32-bit number and would otherwise be shown as a real size.
      if (total == kUnknownTotal) {
        GLX::SetText(bar, Vantor::WString(kContacting), Vantor::Key32());
        return;
      }
      Vantor::WString text(kDownloading);
      text.Append(SizeText(std::uint64_t{total} - done).GetView());
      GLX::SetText(bar, std::move(text), Vantor::Key32());
      // Adding one to both sides avoids 0 / 0 for an empty file, which shows as 1. With done 49
      // and total 99 the value is 50 / 100 = 0.5. The addition is done in float, so a large total
      // cannot wrap.
      SetBarValue(bar, (static_cast<float>(done) + 1.0f) / (static_cast<float>(total) + 1.0f));
      return;
    }
    case ORV::DownloadManager::kStatusInstalling: {
      // The install task writes it while the bar reads it.
      float progress = 0;
      __atomic_load(&item.installProgress, &progress, __ATOMIC_RELAXED);
      char text[32];
      // The percentage is rounded to the nearest whole number: a progress of 0.256 shows
      // "Installing (26%)".
      std::snprintf(text, sizeof text, "Installing (%d%%)", static_cast<int>(std::lround(progress * 100.0f)));
      GLX::SetText(bar, Wide(text), Vantor::Key32());
      SetBarValue(bar, progress);
      // Removes the bar's children, here the Cancel button. A reused bar stays without it, since
      // the button is added only when a bar is made.
      bar.Clear();
      return;
    }
    default:
      return;
  }
}

// A knob without mouse input serves as the progress bar. The result has no parent yet, so the
// caller must place it, which gives it an owner.
Object& ViewManager::MakeDownloadBar(Vantor::Key32 key) {
  GLX::Poti& bar = *new (Vantor::Heap{}) GLX::Poti(kBarKnob);
  bar.SetAxis(false, false, false, false);
  bar.SetStyle(ExtensionsStyle(Vantor::Key32("ProgressBar")));
  bar.EnableMouse(false, false);
  bar.SetID(key);
  GLX::Button& cancel = *new (Vantor::Heap{}) GLX::Button();
  cancel.SetStyle(ActionBarStyle(Vantor::Key32("Cancel")));
  cancel.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
  // Captures the key alone, so the handler depends on neither the manager nor the bar. The IsAwake
  // test keeps a press from waking a download manager just to cancel nothing.
  GLX::SetEventHandlerVoid(cancel, GLX::MsgID::kMouseDown, [key] {
    if (ORV::DownloadManager::IsAwake()) ORV::DownloadManager::Wake().Cancel(key);
  });
  cancel.SetParent(bar);
  GLX::Enter(bar, 3);
  return bar;
}

Object& ViewManager::MakeStartBar(Vantor::Key32 key) {
  Object& bar = *new (Vantor::Heap{}) Object();
  bar.SetStyle(ExtensionsStyle(Vantor::Key32("ActionBar")));
  bar.SetID(key);
  Object& text = *new (Vantor::Heap{}) Object();
  text.SetStyle(ActionBarStyle(Vantor::Key32("Text")));
  text.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  GLX::SetTextClip(text, GLX::Text::Clip(1), Vantor::Key32());
  // The text must be parented before the Ok button. RebuildStartBars finds it with GetLast, which
  // gives the oldest child.
  text.SetParent(bar);
  GLX::Button& ok = *new (Vantor::Heap{}) GLX::Button();
  ok.SetStyle(ActionBarStyle(Vantor::Key32("Ok")));
  ok.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  // The button may outlive the manager while its bar is leaving, hence the weak reference.
  // StartDownload looks the key up again, so a second press on a spent offer does nothing.
  GLX::SetEventHandlerVoid(ok, GLX::MsgID::kMouseDown, [self, key] {
    if (!IsNullObject(*self.Get())) static_cast<ViewManager*>(self.Get())->StartDownload(key);
  });
  ok.SetParent(bar);
  bar.EnableAutoFit(false, true, true);
  GLX::Enter(bar, 3);
  return bar;
}

void ViewManager::RebuildDownloadBars() {
  // All bars are taken out and placed again one by one, so their order follows the active list,
  // while a reused bar keeps its state.
  Vantor::Array<Vantor::Reference<Object>> aside = TakeChildren(mDownloadBars);
  // Asked first so that redrawing bars does not itself wake the download manager. When it sleeps,
  // all old bars are dismissed below.
  if (ORV::DownloadManager::IsAwake()) {
    for (const auto& entry : ORV::DownloadManager::Wake().GetActive()) {
      const DownloadItem& item = entry.value;
      // Other views may have downloads running as well; those of classes not registered here get
      // no bar.
      if (mClasses.Search(item.classKey) == decltype(mClasses)::kNotFound) continue;
      const Vantor::Key32 key = ORV::DownloadManager::GetKey(item.url.GetView());
      Object* reused = Reuse(aside, key);
      Object& bar = reused ? *reused : MakeDownloadBar(key);
      PlaceBar(bar, mDownloadBars);
      // The container owns the bar by now, so the extra reference taken in Reuse is given back. A
      // new bar has no such reference and must not be released.
      if (reused) reused->Release();
      ShowStatus(bar, item);
    }
  }
  Dismiss(mDownloadBars, aside);
}

void ViewManager::RebuildStartBars() {
  Vantor::Array<Vantor::Reference<Object>> aside = TakeChildren(mStartBars);
  for (const auto& entry : mQueue) {
    Object* reused = Reuse(aside, entry.key);
    Object& bar = reused ? *reused : MakeStartBar(entry.key);
    PlaceBar(bar, mStartBars);
    if (reused) reused->Release();
    // Written for reused bars too: queueing the same address again keeps the key but may bring
    // another class or other data. A description "Strings" gives "Install Strings?".
    Vantor::WString text(kInstall);
    text.Append(GetDownloadDescription(entry.value.classKey, entry.value.clientData.GetView()).GetView());
    text.Append(L'?');
    GLX::SetText(static_cast<Object&>(*bar.GetLast()), std::move(text), Vantor::Key32());
  }
  Dismiss(mStartBars, aside);
}

void ViewManager::OnClock(float) {
  // Both containers leave the tree during the rebuild and return to the info bar afterwards,
  // downloads before offers. If the view is gone, they stay detached.
  mDownloadBars.Detach();
  mStartBars.Detach();
  RebuildDownloadBars();
  RebuildStartBars();
  if (Quarry::DatabaseView* view = GetView()) {
    Object& area = view->GetClientArea(Quarry::DatabaseView::kInfoBar);
    for (Object* container : {&mDownloadBars, &mStartBars}) {
      container->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
      container->SetParent(area);
    }
  }
  {
    const GLX::Core::Context access;
    GLX::Core::Object::Internal::Refresh(mStartBars);
  }
  // One tick serves a whole burst of changes. Whatever alters the bars later must turn the clock
  // on again, as the queue methods and the status listener do.
  EnableOnClock(false);
}

}  // namespace Plexa::Nimbus

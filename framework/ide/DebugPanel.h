#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/Split.h"
#include "framework/gui/widgets/TabGroup.h"
#include "framework/gui/widgets/Vector.h"
#include "framework/ide/InfoItem.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/Profiler.h"

// The debug panel's view state in the console's settings, byte arrays in
// native (little-endian) order:
//
//   "IDE/Debug/Page"              u32 0, u32 index of the shown tab
//   "IDE/Debug/LogFilter"         u32 count, then the namespace keys ascending
//   "IDE/Debug/ProfileNamespace"  u32 key of the selected namespace
//
// An entry that is short or whose count does not match its size is not used.

namespace Vantor::IDE {

/// The console's "Debug" panel: the debug log filtered by namespace, the
/// profilers of one namespace with their times, and the IDE's resource pool
/// with its file system's locators. Main thread only.
class DebugPanel final : public GLX::TabGroup {
  VANTOR_OBJECT_CLASS(DebugPanel, GLX::TabGroup, "IDE::DebugPanel")
 public:
  class LogView;
  class ProfileView;
  class ResourcesView;

  /// The row state of a log type or a profiler's state byte; none for 0.
  static constexpr GLX::State kStates[3] = {{Key32(), 0}, {Key32("Warning"), 2000}, {Key32("Error"), 2001}};
  /// The tabs' settings keys.
  static constexpr Key32 kPageKey{"IDE/Debug/Page"};
  static constexpr Key32 kLogFilterKey{"IDE/Debug/LogFilter"};
  static constexpr Key32 kProfileNamespaceKey{"IDE/Debug/ProfileNamespace"};

  /// The create function of the console's "Debug" entry.
  static Reference<GLX::Object> Create(Data::Dynamic& settings, const GLX::StyleSheet& sheet);

  DebugPanel(Data::Dynamic& settings, const GLX::StyleSheet& sheet);
  /// Stores the shown tab.
  ~DebugPanel() override;

  LogView& GetLog() const noexcept { return *mLog; }
  ProfileView& GetProfile() const noexcept { return *mProfile; }
  ResourcesView& GetResources() const noexcept { return *mResources; }

 private:
  Reference<Data::Dynamic> mSettings;
  Reference<LogView> mLog;
  Reference<ProfileView> mProfile;
  Reference<ResourcesView> mResources;
};

/// The lines of the debug library's ring in arrival order, at most 512 rows.
class DebugPanel::LogView final : public GLX::Object {
  VANTOR_OBJECT_CLASS(LogView, GLX::Object, "IDE::DebugPanel::LogView")
 public:
  using KeySet = Sequence<unsigned int, Vantor::Detail::Null, StandardCompare, true>;
  using Row = Debug::RingEntry;
  using Scroller = GLX::ScrollerType<GLX::Vector>;

  /// Rows kept at most, and how many stay when that is passed.
  static constexpr unsigned int kMaxRows = 512;
  static constexpr unsigned int kKeptRows = 256;

  explicit LogView(Data::Dynamic& settings);
  /// Stores the filter.
  ~LogView() override;

  /// Reads the new ring entries; rebuilds the namespace buttons when the
  /// debug library changed.
  void OnClock(float seconds) override;
  /// Opened, the list shows its newest row at once.
  void OnAttachWindow() override;
  /// The whole line of a row goes.
  void OnDetachWindow() override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  void OnSetStyle(const GLX::Style& style) override;

  /// Empties the list; entries read already do not come back.
  void Clear();
  /// The row of index, built for the list.
  GLX::Object& OnCreateItem(unsigned int index);

  /// The row the pointer is on, when it cuts its line: the whole line shows
  /// over it in the window's foreground, broken to the row's width, until
  /// the pointer leaves it. False, and nothing shown, for a line that fits.
  bool Expand(Detail::InfoItem& row);
  void Collapse();
  /// The whole line shown over the row the pointer is on, or null.
  Detail::InfoItem* GetExpanded() const noexcept { return mExpanded.Get(); }

  const KeySet& GetFilter() const noexcept { return mFilter; }
  void SetFilter(KeySet filter) { mFilter = std::move(filter); }
  const Array<Row>& GetRows() const noexcept { return mRows; }
  unsigned int GetReadPosition() const noexcept { return mRead; }
  Scroller& GetList() noexcept { return *mList; }
  GLX::Object& GetButtons() noexcept { return mButtons; }
  GLX::Object& GetClearButton() noexcept { return *mClear; }

 private:
  /// The ticks after opening that jump to the newest row: the one that
  /// reads the rows and the one after the layout that measured them.
  static constexpr unsigned int kOpeningTicks = 2;

  void RebuildButtons();
  /// Scrolls to the last row: smoothly, or at once in the first ticks after opening.
  void RevealNewest();
  /// The whole line stays over its row as the list moves, and goes with it.
  void FollowExpanded();

  Reference<Data::Dynamic> mSettings;
  unsigned int mSeenState;
  unsigned int mRead = 0;
  /// Rows came at the last tick: the newest is revealed again at this one.
  bool mRevealPending = false;
  /// Ticks since the view was opened, up to kOpeningTicks; not opened yet at first.
  unsigned int mTicksOpen = kOpeningTicks;
  Sequence<unsigned int, WString> mNames;
  KeySet mFilter;
  Array<Row> mRows;
  Reference<Scroller> mList;
  GLX::Object mToolbar;
  GLX::Object mButtons;
  Reference<GLX::Object> mClear;
  Reference<GLX::Style> mButtonStyle;
  Reference<GLX::Style> mRowStyle;
  /// In the window's foreground while the row it stands for is under the pointer.
  Reference<Detail::InfoItem, false> mExpanded;
  Vantor::Detail::WeakReference<GLX::Core::Object> mExpandedRow;
};

/// The profilers of one debug namespace with their last, shortest and
/// longest times, count and average.
class DebugPanel::ProfileView final : public GLX::Split {
  VANTOR_OBJECT_CLASS(ProfileView, GLX::Split, "IDE::DebugPanel::ProfileView")
 public:
  using Scroller = GLX::ScrollerType<GLX::List>;

  struct Entry {
    Debug::Namespace* space;
    /// The namespace's change count at the last refresh.
    unsigned int seen;
  };

  explicit ProfileView(Data::Dynamic& settings);
  /// Stores the selected namespace.
  ~ProfileView() override;

  void OnClock(float seconds) override;
  void OnUpdate() override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  void OnSetStyle(const GLX::Style& style) override;

  /// Starts the selected profiler's statistics over.
  void Reset();

  const Array<Entry>& GetEntries() const noexcept { return mEntries; }
  /// The selected entry's namespace, or null when there is none.
  Debug::Namespace* GetNamespace() const noexcept;
  Debug::Profiler* GetProfiler() const noexcept { return mProfiler; }
  Scroller& GetProfilers() noexcept { return *mProfilers; }
  /// "Min", "Max", "Count", "Average".
  GLX::Object& GetDetail(unsigned int index) noexcept { return *mDetails[index]; }
  GLX::Object& GetButtons() noexcept { return mButtons; }
  GLX::Object& GetResetButton() noexcept { return *mReset; }

 private:
  void SelectEntry(unsigned int index);
  void WriteDetails(const Debug::Profiler& profiler);

  Reference<Data::Dynamic> mSettings;
  Array<Entry> mEntries;
  unsigned int mSelected = 0;
  /// Set when the selection changed since the last refresh.
  bool mSelectionChanged = true;
  Debug::Profiler* mProfiler = nullptr;
  Reference<Scroller> mProfilers;
  Reference<Scroller> mDetailList;
  Reference<GLX::Object> mDetails[4];
  GLX::Object mToolbar;
  GLX::Object mButtons;
  Reference<GLX::Object> mReset;
  Reference<GLX::Style> mButtonStyle;
  Reference<GLX::Style> mRowStyle;
};

/// The IDE's resource pool: its entries, or its file system's locators.
class DebugPanel::ResourcesView final : public GLX::Object {
  VANTOR_OBJECT_CLASS(ResourcesView, GLX::Object, "IDE::DebugPanel::ResourcesView")
 public:
  using Scroller = GLX::ScrollerType<GLX::Vector>;
  static constexpr WStringView kTTF{L"ttf", 3};

  /// Over pool, normally the one the IDE was enabled with; without one
  /// (the IDE off) the lists stay empty.
  ResourcesView(Data::Dynamic& settings, File::ResourcePool* pool);
  ~ResourcesView() override;

  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnUpdate() override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  void OnSetStyle(const GLX::Style& style) override;

  void OnNotify(File::ResourcePoolNotification, WStringView, WStringView) { Update(); }
  GLX::Object& OnCreateLocatorItem(unsigned int index);
  void OnPopulate(int first, int count, GLX::Object** items);

  /// 0 resources, 1 locators.
  unsigned int GetMode() const noexcept { return mMode; }
  bool IsListening() const noexcept { return mListener != Reference<Vantor::Object>(); }
  Scroller& GetList() noexcept { return *mList; }
  GLX::Object& GetSwitch(unsigned int mode) noexcept { return *mSwitches[mode]; }

 private:
  Reference<Data::Dynamic> mSettings;
  /// Retained through mPoolHold; null without a pool.
  File::ResourcePool* mPool;
  Reference<Vantor::Object> mPoolHold;
  Reference<Vantor::Object> mListener;
  unsigned int mMode = 0;
  Reference<Scroller> mList;
  GLX::Object mToolbar;
  Reference<GLX::Object> mSwitches[2];
  Reference<GLX::Style> mRowStyle;
};

namespace Detail {

/// The keys of a stored log filter: u32 count, then the keys; empty when
/// the bytes are short or the count does not match their size.
DebugPanel::LogView::KeySet DecodeLogFilter(ArrayViewOfType<const unsigned char> bytes);

}  // namespace Detail

}  // namespace Vantor::IDE

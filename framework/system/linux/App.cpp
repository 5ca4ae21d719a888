#include "framework/system/linux/App.h"

#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/system/Platform.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace Vantor::System {

void (*kSetRefreshRate)(unsigned int milliseconds) = nullptr;

namespace Linux {

namespace {

// Folders.

/// The variables that replace each folder, so that tests and sandboxes never
/// see the real home folder.
constexpr const char* kFolderOverrides[kFolderCount] = {"KERF_FOLDER_CACHES",      "KERF_FOLDER_DESKTOP",
                                                        "KERF_FOLDER_APPLICATION", "KERF_FOLDER_SHARED_DATA",
                                                        "KERF_FOLDER_USER_DATA",   "KERF_FOLDER_DOCUMENTS"};

constexpr const char kSharedDataFolder[] = "/usr/local/share";

/// A variable's value, or null when it is unset or empty.
const char* GetVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

/// A variable's value when it is an absolute path: relative XDG paths are
/// invalid and ignored.
const char* GetAbsoluteVariable(const char* name) {
  const char* value = GetVariable(name);
  return value && value[0] == '/' ? value : nullptr;
}

/// base and tail joined by exactly one "/".
CString Join(CStringView base, CStringView tail) {
  CString path(base);
  while (path.GetSize() > 1 && path.GetLast() == '/') path.Pop();
  while (!tail.Empty() && tail[0] == '/') tail = {tail.GetData() + 1, tail.GetSize() - 1};
  if (tail.Empty()) return path;
  if (path.Empty() || path.GetLast() != '/') path.Append('/');
  path.Append(tail);
  return path;
}

CString GetHomeFolder() {
  if (const char* home = GetAbsoluteVariable("HOME")) return CString(home);
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return CString(found->pw_dir);
  return CString("/");
}

/// $variable when it is absolute, otherwise home/fallback.
CString GetXDGFolder(const char* variable, CStringView home, const char* fallback) {
  if (const char* folder = GetAbsoluteVariable(variable)) return CString(folder);
  return Join(home, fallback);
}

/// Appends the text of a small file to text; false when it cannot be read.
bool ReadSmallFile(const char* path, CString& text, unsigned int limit) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  bool complete = true;
  while (text.GetSize() < limit) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      complete = false;
      break;
    }
    text.Append(CStringView(buffer, static_cast<unsigned int>(count)));
  }
  close(fd);
  return complete;
}

/// One line of user-dirs.dirs, NAME="$HOME/sub/folder" or NAME="/folder"
/// (a backslash escapes the next character); false for any other line.
bool ParseUserDir(CStringView line, CStringView name, CStringView home, CString& folder) {
  unsigned int at = 0;
  while (at < line.GetSize() && (line[at] == ' ' || line[at] == '\t')) ++at;
  line = {line.GetData() + at, line.GetSize() - at};
  if (!StartsWith(line, name)) return false;
  at = name.GetSize();
  if (at + 1 >= line.GetSize() || line[at] != '=' || line[at + 1] != '"') return false;
  CString value;
  for (at += 2; at < line.GetSize() && line[at] != '"'; ++at) {
    if (line[at] == '\\' && at + 1 < line.GetSize()) ++at;
    value.Append(line[at]);
  }
  if (at == line.GetSize()) return false;
  constexpr CStringView kHome("$HOME", 5);
  if (StartsWith(value.GetView(), kHome) && (value.GetSize() == kHome.GetSize() || value[kHome.GetSize()] == '/')) {
    folder = Join(home, {value.GetData() + kHome.GetSize(), value.GetSize() - kHome.GetSize()});
    return true;
  }
  if (value.Empty() || value[0] != '/') return false;
  folder = value;
  return true;
}

/// An XDG user folder: $name when absolute, else its entry in the user's
/// user-dirs.dirs (the last one counts, as when the shell sources it), else
/// home/fallback.
CString GetUserDir(const char* name, CStringView home, const char* fallback) {
  if (const char* folder = GetAbsoluteVariable(name)) return CString(folder);
  const CString file = Join(GetXDGFolder("XDG_CONFIG_HOME", home, ".config"), "user-dirs.dirs");
  CString text;
  CString folder = Join(home, fallback);
  if (!ReadSmallFile(file.GetData(), text, 1u << 16)) return folder;
  for (unsigned int start = 0; start < text.GetSize();) {
    unsigned int end = start;
    while (end < text.GetSize() && text[end] != '\n') ++end;
    ParseUserDir({text.GetData() + start, end - start}, name, home, folder);
    start = end + 1;
  }
  return folder;
}

/// The folder of the running executable, without a trailing "/"; empty when
/// the system does not tell.
CString GetExecutableFolder() {
  CString path;
  for (unsigned int room = 1024;; room *= 2) {
    if (room > (1u << 16)) return CString();
    path.SetSize(room);
    const ssize_t length = readlink("/proc/self/exe", path.GetData(), room);
    if (length < 0) return CString();
    if (static_cast<std::size_t>(length) >= room) continue;
    path.SetSize(static_cast<unsigned int>(length));
    break;
  }
  unsigned int slash = path.GetSize();
  while (slash > 0 && path[slash - 1] != '/') --slash;
  if (slash == 0) return CString();
  path.SetSize(slash > 1 ? slash - 1 : 1);
  return path;
}

CString GetSystemFolder(Path folder, CStringView home) {
  switch (folder) {
    case kFolderCaches:
      return GetXDGFolder("XDG_CACHE_HOME", home, ".cache");
    case kFolderDesktop:
      return GetUserDir("XDG_DESKTOP_DIR", home, "Desktop");
    case kFolderApplication:
      return GetExecutableFolder();
    case kFolderSharedData:
      return CString(kSharedDataFolder);
    case kFolderUserData:
      return GetXDGFolder("XDG_DATA_HOME", home, ".local/share");
    case kFolderDocuments:
      return GetUserDir("XDG_DOCUMENTS_DIR", home, "Documents");
    default:
      return CString();
  }
}

/// A path from the system (UTF-8) as a folder string: a folder is cut to
/// kMaxFolderLength characters and ends in one "/"; the application folder
/// keeps its length and ends without one.
void SetFolder(WString& folder, CStringView path, bool isApplication) {
  DecodeUTF8(path, folder);
  if (folder.Empty()) return;
  if (!isApplication && folder.GetSize() > App::kMaxFolderLength) folder.SetSize(App::kMaxFolderLength);
  while (folder.GetSize() > 1 && folder.GetLast() == L'/') folder.Pop();
  if (!isApplication && folder.GetLast() != L'/') folder.Append(L'/');
}

// Machine identifier.

/// /etc/machine-id's identifier hashed, or 0 when there is none.
std::uint64_t ReadSystemID() {
  CString text;
  if (!ReadSmallFile("/etc/machine-id", text, 256)) return 0;
  unsigned int length = 0;
  while (length < text.GetSize() && static_cast<unsigned char>(text[length]) > ' ') ++length;
  if (length == 0) return 0;
  return App::HashSystemID({text.GetData(), length});
}

// Screens.

/// A height in whole points; values that are no height count as 0.
int WholePoints(double height) {
  if (!(height >= 1)) return 0;
  if (height >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(height);
}

// Main loop.

/// Reads one 64-bit count from an eventfd or timerfd; false when there was none.
bool ReadCount(int fd) {
  std::uint64_t count = 0;
  return read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

void DrainSignals(int fd) {
  signalfd_siginfo info;
  while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
}

void CloseDescriptor(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

/// The signals that end Run: interrupt, termination, and a closed terminal,
/// so that each of them still runs the orderly shutdown.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t GetQuitSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : kQuitSignals) sigaddset(&signals, signal);
  return signals;
}

}  // namespace

App::App() : mCoreLibrary(&Vantor::AquireLibrary()) {
  kSetRefreshRate = &App::SetRefreshRate;
  mSystemID = ReadSystemID();
  InitPaths();
  InitKeyCodes();
  OnScreenNotification();
  OpenMainLoop();
  StartTimer(kTickMilliseconds);
}

App::~App() {
  CloseMainLoop();
  kSetRefreshRate = nullptr;
}

App& App::GetInstance() noexcept { return *Detail::StaticStorage<App>::Get(); }

std::uint64_t App::HashSystemID(CStringView identifier) noexcept {
  // The zero bytes behind the identifier are hashed too, so every
  // identifier goes through the same 39 steps.
  constexpr unsigned int kHashedBytes = 39;
  char buffer[kHashedBytes + 1] = {};
  const unsigned int length = identifier.GetSize() < kHashedBytes ? identifier.GetSize() : kHashedBytes;
  if (length) std::memcpy(buffer, identifier.GetData(), length);
  std::uint64_t hash = 5381;
  for (unsigned int i = 0; i < kHashedBytes; ++i)
    hash = hash * 33 + static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(buffer[i])));
  return hash;
}

void App::InitPaths() {
  const CString home = GetHomeFolder();
  for (unsigned int i = 0; i < kFolderCount; ++i) {
    const Path folder = static_cast<Path>(i);
    const char* chosen = GetVariable(kFolderOverrides[i]);
    const CString path = chosen ? CString(chosen) : GetSystemFolder(folder, home);
    SetFolder(mFolders[i], path, folder == kFolderApplication);
  }
}

void App::InitKeyCodes() {
  // Written in this order; a later entry replaces an earlier one.
  auto set = [this](unsigned int character, unsigned int code, bool text) {
    mKeyTable.Retrieve(static_cast<wchar_t>(character)) = KeyEntry(static_cast<KeyCode>(code), text);
  };
  for (unsigned int i = 0; i < 10; ++i) set(L'0' + i, kKey0 + i, true);
  for (unsigned int i = 0; i < 26; ++i) {
    set(L'a' + i, kKeyA + i, true);
    set(L'A' + i, kKeyA + i, true);
  }
  set(L' ', kKeySpace, true);
  set(L'+', kKeyPlus, true);
  set(L'-', kKeyMinus, true);
  set(L'/', kKeySlash, true);
  set(L'*', kKeyAsterisk, true);
  set(L'=', kKeyEquals, true);
  set(L'[', kKeyLeftBracket, true);
  set(L'{', kKeyLeftBracket, true);
  set(L']', kKeyRightBracket, true);
  set(L'}', kKeyRightBracket, true);
  for (unsigned int i = 0; i < 32; ++i) set(i, kKeyNone, false);
  set(3, kKeyReturn, false);   // enter
  set(13, kKeyReturn, false);  // return
  set(9, kKeyTab, false);      // tab
  set(25, kKeyTab, false);     // back tab
  set(27, kKeyEscape, false);
  set(127, kKeyBackspace, false);
  // Function keys in the private-use block the platforms share.
  for (unsigned int i = 0; i < 12; ++i) set(0xF704 + i, kKeyF1 + i, false);
  set(0xF700, kKeyUp, false);
  set(0xF701, kKeyDown, false);
  set(0xF702, kKeyLeft, false);
  set(0xF703, kKeyRight, false);
  set(0xF729, kKeyHome, false);
  set(0xF72B, kKeyEnd, false);
  set(0xF72C, kKeyPageUp, false);
  set(0xF72D, kKeyPageDown, false);
  set(0xF746, kKeyHelp, false);
  set(0xF728, kKeyDelete, false);
  set(0xF710, kKeyNone, false);  // F13
  set(0xF711, kKeyNone, false);  // F14
}

App::KeyEntry App::TranslateKey(wchar_t character) const {
  static const KeyEntry kAbsent(kKeyNone, true);
  return *mKeyTable.SearchValue(character, &kAbsent);
}

void App::OnScreenNotification() {
  mScreens.Clear();
  if (mScreenSource) mScreenSource(mScreenSourceUser, mScreens);
  mDisplayScaleFactor = 2;
  mTallestScreenHeight = 0;
  for (const Screen& screen : mScreens) {
    // Fractional scales count by their whole part and the factor never goes
    // above 2; a scale below 1 (or none at all) counts as 1, never as 0.
    if (!(screen.scale >= 2)) mDisplayScaleFactor = 1;
    const int height = WholePoints(screen.height);
    if (height > mTallestScreenHeight) mTallestScreenHeight = height;
  }
}

void App::SetScreenSource(ScreenSource source, void* user) {
  mScreenSource = source;
  mScreenSourceUser = user;
  OnScreenNotification();
}

void App::OnTimer() {
  mUpTime += kSecondsPerTick;
  mListeners[kNotifyTick].Notify();
}

void App::SetRefreshRate(unsigned int milliseconds) { GetInstance().StartTimer(milliseconds); }

void App::StartTimer(unsigned int milliseconds) noexcept {
  if (mTimerFD < 0) mTimerFD = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (mTimerFD < 0) return;
  // An interval of 0 would make a one-shot timer.
  if (milliseconds == 0) milliseconds = 1;
  itimerspec when{};
  when.it_interval.tv_sec = static_cast<time_t>(milliseconds / 1000);
  when.it_interval.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  when.it_value.tv_nsec = 1;  // a zero value would disarm it
  timerfd_settime(mTimerFD, 0, &when, nullptr);
}

void App::StopTimer() noexcept { CloseDescriptor(mTimerFD); }

void App::OpenMainLoop() noexcept {
  mWakeFD = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // A plug-in's host decides what the signals do in its process.
  if (kApplicationType != kApplicationStandalone) return;
  const sigset_t signals = GetQuitSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &signals, &previous);
  mSignalsToUnblock = 0;
  for (unsigned int i = 0; i < std::size(kQuitSignals); ++i)
    if (!sigismember(&previous, kQuitSignals[i])) mSignalsToUnblock = static_cast<unsigned char>(mSignalsToUnblock | 1u << i);
  mSignalFD = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
}

void App::CloseMainLoop() noexcept {
  StopTimer();
  CloseDescriptor(mWakeFD);
  CloseDescriptor(mSignalFD);
  sigset_t signals;
  sigemptyset(&signals);
  for (unsigned int i = 0; i < std::size(kQuitSignals); ++i)
    if (mSignalsToUnblock & 1u << i) sigaddset(&signals, kQuitSignals[i]);
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

void App::Run() {
  enum { kWake, kSignal, kTimer, kFirstWatch };
  for (;;) {
    // Negative descriptors (a timer that is stopped) are ignored by poll.
    pollfd fds[kFirstWatch + kMaxWatches] = {{mWakeFD, POLLIN, 0}, {mSignalFD, POLLIN, 0}, {mTimerFD, POLLIN, 0}};
    const unsigned int watched = GetWatchDescriptors(fds + kFirstWatch);
    if (poll(fds, kFirstWatch + watched, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[kWake].revents) {
      ReadCount(mWakeFD);
      return;
    }
    if (fds[kSignal].revents) {
      DrainSignals(mSignalFD);
      return;
    }
    OnReady(fds[kTimer], fds + kFirstWatch, watched);
  }
}

void App::Poll() {
  pollfd fds[1 + kMaxWatches] = {{mTimerFD, POLLIN, 0}};
  const unsigned int watched = GetWatchDescriptors(fds + 1);
  if (poll(fds, 1 + watched, 0) > 0) OnReady(fds[0], fds + 1, watched);
}

unsigned int App::GetWatchDescriptors(pollfd* fds) const noexcept {
  for (unsigned int i = 0; i < mWatchCount; ++i) fds[i] = {mWatches[i].fd, POLLIN, 0};
  return mWatchCount;
}

void App::OnReady(const pollfd& timer, const pollfd* watches, unsigned int count) {
  // Ticks that were missed are not made up: one call however late.
  if (timer.revents && ReadCount(mTimerFD)) OnTimer();
  for (unsigned int i = 0; i < count; ++i)
    if (watches[i].revents) OnWatchReady(watches[i].fd, watches[i].revents & POLLNVAL);
}

void App::Quit() noexcept {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(mWakeFD, &one, sizeof one);
}

bool App::IsQuitPending() const noexcept {
  pollfd fds[2] = {{mWakeFD, POLLIN, 0}, {mSignalFD, POLLIN, 0}};
  return poll(fds, 2, 0) > 0 && ((fds[0].revents | fds[1].revents) & POLLIN);
}

bool App::AddWatch(int fd, void* user, Common::CallbackFunction function) noexcept {
  if (fd < 0 || !function) return false;
  for (unsigned int i = 0; i < mWatchCount; ++i) {
    if (mWatches[i].fd != fd) continue;
    mWatches[i] = {fd, user, function};
    return true;
  }
  if (mWatchCount == kMaxWatches) return false;
  mWatches[mWatchCount++] = {fd, user, function};
  return true;
}

void App::RemoveWatch(int fd) noexcept {
  for (unsigned int i = 0; i < mWatchCount; ++i) {
    if (mWatches[i].fd != fd) continue;
    for (--mWatchCount; i < mWatchCount; ++i) mWatches[i] = mWatches[i + 1];
    return;
  }
}

void App::OnWatchReady(int fd, bool closed) {
  // Looked up again: an earlier callback of this round may have removed it.
  for (unsigned int i = 0; i < mWatchCount; ++i) {
    if (mWatches[i].fd != fd) continue;
    const Watch watch = mWatches[i];
    // poll would report a closed descriptor on every round.
    if (closed) RemoveWatch(fd);
    watch.function(watch.user);
    return;
  }
}

}  // namespace Linux

Object& AquireLibrary(void*) { return Linux::App::Aquire(); }

Object& GetLibrary() noexcept { return Linux::App::GetInstance(); }

void PollMainLoop() { Linux::App::GetInstance().Poll(); }

void TickMainTimer() { Linux::App::GetInstance().OnTimer(); }

Common::Callback* CreateListener(Notification kind, void* user, Common::CallbackFunction function) {
  if (kind >= kNotificationCount) return new (Heap{}) Common::Callback(user, function);
  return Linux::App::GetInstance().GetSignal(kind).Create(user, function);
}

const WString& GetPath(Path folder) noexcept {
  if (folder >= kFolderCount) return *Detail::NullInstance<WString>::instance;
  return Linux::App::GetInstance().GetPath(folder);
}

std::int64_t GetUpTime() noexcept { return static_cast<std::int64_t>(Linux::App::GetInstance().GetUpTime()); }

WString GetHomeFolder() {
  WString folder;
  Linux::SetFolder(folder, Linux::GetHomeFolder(), false);
  return folder;
}

}  // namespace Vantor::System

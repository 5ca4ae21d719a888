/*
 * Collects the properties of one run in mRecord, queues them scrambled in a global setting when
 * the session is destroyed, and sends the queue from the constructor of a later session once it
 * has outgrown its threshold. SessionImpl edits the setting's own array through mQueue and then
 * calls Touch to announce the change. Each Instance retains the shared session but keeps its
 * states and event counts to itself.
 */
#include "shell/Analytics.h"

#include "framework/core/Constants.h"
#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/Scrambler.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/Log.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Library.h"
#include "framework/system/Platform.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/Thread.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/tether/Account.h"
#include "shell/tether/Custom.h"
#include "shell/tether/UnixTimestamp.h"

#include <cstring>
#include <iterator>

namespace ORV::Analytics {

using namespace Vantor;

namespace {

/// Scrambles the queued records; the same value must read them back.
constexpr unsigned int kScrambleKey = 0x51A7E5EDu;
constexpr unsigned int kHeaderSize = 8;
// Equal to the header's size, so a new queue is sent as soon as it holds one record.
constexpr unsigned int kNewThreshold = 8;
// After a confirmed call the records of several runs gather until the queue is larger than this.
constexpr unsigned int kConfirmedThreshold = 2048;
/// The main thread empties a larger event buffer.
constexpr unsigned int kEventBufferLimit = 0x100000;

constexpr Key32 kTimestamp{"Timestamp"};
constexpr Key32 kUserID{"UserID"};
constexpr Key32 kOperatingSystem{"OperatingSystem"};
constexpr Key32 kPlatform{"Platform"};
constexpr Key32 kPluginHost{"PluginHost"};
constexpr Key32 kArchitecture{"Architecture"};
constexpr Key32 kCommand{"Analytics"};
constexpr Key32 kVersion{"version"};
constexpr Key32 kData{"data"};
constexpr Key32 kStatus{"status"};

/// By kApplicationType.
constexpr CStringView kPlatforms[] = {{"Standalone", 10}, {"VST", 3}, {"AU", 2}};
constexpr CStringView kOperatingSystemName{"Linux", 5};
#if defined(__x86_64__)
constexpr CStringView kArchitectureName{"x64", 3};
#elif defined(__aarch64__)
constexpr CStringView kArchitectureName{"arm64", 5};
#elif defined(__i386__)
constexpr CStringView kArchitectureName{"x86", 3};
#else
#error "name the architecture of this build"
#endif

// The plain characters, without a length or terminator. This overload wins for a CStringView, so
// text does not go through the encoder as the values below do.
Array<unsigned char> BytesOf(CStringView text) {
  return Array<unsigned char>({reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()});
}

template <class T>
Array<unsigned char> BytesOf(const T& value) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  Data::Encode(encoder, value);
  return bytes;
}

class SessionImpl : public Session {
 public:
  SessionImpl();
  /// The end of the session.
  ~SessionImpl() override;

  void Enable(bool on) override { mEnabled = on; }
  void SetProperty(Key32 key, CStringView text) override { BytesSetter::Set(mRecord, key, BytesOf(text)); }
  CString GetProperty(Key32 key) override {
    const Array<unsigned char> bytes = BytesSetter::Get(mRecord, key, Array<unsigned char>());
    return CString({reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()});
  }

  /// Empties an event buffer past its limit; only on the main thread.
  void LimitEventBuffer() noexcept {
    if (IsMainThread() && mEvents.GetSize() > kEventBufferLimit) mEvents.Clear();
  }

 private:
  Array<unsigned char>& GetQueue() noexcept { return mQueue->GetValue(); }
  /// The queue becomes its header alone.
  void ResetQueue(unsigned int threshold);
  /// Sends every queued record, unscrambled, in one custom call.
  void Submit();
  void OnReply(const Data::Dynamic& reply);
  void QueueRecord(unsigned int userID);
  /// Stores the queue again, so that the settings hear of the change in place.
  void Touch();

  bool mEnabled = true;
  // The setting's own object, not a copy: what is appended here is already in the settings.
  Reference<Bytes> mQueue;
  Data::Dynamic mRecord;
  Array<unsigned char> mEvents;
  // Declared last and so released first, while the queue that the reply's callback works on still
  // exists.
  Reference<tether::Detail::HttpRequest> mRequest;
};

using TheSession = Vantor::Detail::The<SessionImpl>;

SessionImpl::SessionImpl() {
  File::PropertySet& settings = global->GetSettings();
  // Made first when absent, so that the lookup below finds an object and GetQueue has something to
  // dereference.
  if (!FindSetting(settings, kAnalytics)) BytesSetter::Set(settings, kAnalytics, Array<unsigned char>());
  mQueue = FindSetting(settings, kAnalytics);
  const Array<unsigned char>& queue = GetQueue();
  // A queue too short for its header holds no record either.
  if (queue.GetSize() < kHeaderSize) {
    ResetQueue(kNewThreshold);
  } else {
    unsigned int threshold = 0;
    std::memcpy(&threshold, queue.GetData() + 4, sizeof threshold);
    // With threshold 8, a queue of 8 bytes is a bare header and stays; with 2048, one of 2048
    // bytes still waits.
    if (queue.GetSize() > threshold) Submit();
  }
  BytesSetter::Set(mRecord, kTimestamp, BytesOf(tether::Detail::FromUnixTimestamp(System::GetTime())));
}

SessionImpl::~SessionImpl() {
  const unsigned int userID = tether::GetUserID();
  // The user is asked for here rather than at the start, so signing in during the run counts. The
  // members are still whole in the destructor's body, which QueueRecord needs.
  if (mEnabled && userID != 0 && System::GetUpTime() != 0) QueueRecord(userID);
}

void SessionImpl::ResetQueue(unsigned int threshold) {
  GetQueue().Clear();
  Data::Encoder encoder(GetQueue());
  // Two 32-bit words. For threshold 2048 the bytes are 00 00 00 00 00 08 00 00, and the
  // constructor reads the second word back from offset 4.
  Data::Detail::EncodeArgumentsR(encoder, 0u, threshold);
  Touch();
}

void SessionImpl::Submit() {
  Data::Dynamic body;
  BytesSetter::Set(body, kVersion, Array<unsigned char>{1});
  Array<unsigned char> data;
  Data::Decoder decoder(GetQueue().GetView());
  decoder.Skip(kHeaderSize);
  while (!decoder.AtEnd()) {
    ArrayViewOfType<const unsigned char> scrambled;
    Data::Decode(decoder, scrambled);
    // A record cut short ends the walk; those decoded before it are still sent.
    if (decoder.IsFailed()) break;
    // Unscrambling works in place, so it is done on a copy: the queue must stay scrambled in case
    // it has to be sent again.
    Array<unsigned char> record(scrambled);
    Data::EncryptDecrypt32(kScrambleKey, record);
    data.Append(record.GetView());
  }
  BytesSetter::Set(body, kData, data);
  // A failed call keeps the queue: the next start sends it again.
  mRequest = &tether::Custom(kCommand, body, [this](const Data::Dynamic& reply) { OnReply(reply); }, {});
}

void SessionImpl::OnReply(const Data::Dynamic& reply) {
  // Finding a child changes nothing; the query hook takes the record as modifiable.
  const Bytes* status = FindSetting(const_cast<Data::Dynamic&>(reply), kStatus);
  // The order of the tests matters: a missing status and an empty one are ruled out before the
  // first byte is read.
  if (status && !status->GetValue().Empty() && status->GetValue()[0] != 0) ResetQueue(kConfirmedThreshold);
}

// Builds the record in a local array and touches the queue only at the end, so a failure to pack
// leaves the queue as it was.
void SessionImpl::QueueRecord(unsigned int userID) {
  BytesSetter::Set(mRecord, kUserID, BytesOf(userID));
  BytesSetter::Set(mRecord, kOperatingSystem, BytesOf(kOperatingSystemName));
  const unsigned int type = System::kApplicationType;
  // A type beyond the table gives an empty text instead of reading past its end.
  BytesSetter::Set(mRecord, kPlatform, BytesOf(type < std::size(kPlatforms) ? kPlatforms[type] : CStringView()));
  BytesSetter::Set(mRecord, kPluginHost, BytesOf(CStringView(System::kPluginHost)));
  BytesSetter::Set(mRecord, kArchitecture, BytesOf(kArchitectureName));
  Array<unsigned char> record;
  if (!File::ibinary.OnPack(mRecord, record)) {
    Debug::Detail::Print(File::log, Debug::kLogFailure, "ORV::Analytics record cannot be packed");
    return;
  }
  Data::Encoder encoder(record);
  Data::Encode(encoder, mEvents);
  // Done after the event buffer is appended, so it covers both parts. The length written to the
  // queue below stays plain, which lets Submit step from record to record.
  Data::EncryptDecrypt32(kScrambleKey, record);
  Data::Encoder queue(GetQueue());
  Data::Encode(queue, record);
  Touch();
}

void SessionImpl::Touch() {
  // The session can outlive the library through an Instance. The array has changed by then, but
  // there is no library to tell.
  if (!Library::Exists()) return;
  Reference<Object> stored(mQueue.Get());
  global->GetSettings().OnStoreObject(BytesSetter::AddressOf(kAnalytics), stored);
}

void LimitEventBuffer() noexcept {
  // Aquire would make a session; the test keeps a mere size check from starting one.
  if (TheSession::IsAwake()) static_cast<SessionImpl&>(TheSession::Aquire()).LimitEventBuffer();
}

}  // namespace

Session& Session::Aquire() { return TheSession::Aquire(); }

// The member initialiser makes or finds the session before the body runs, so the limit check finds
// it awake.
Instance::Instance(CStringView) : mSession(&Session::Aquire()) { LimitEventBuffer(); }

// mSession is released only after this body, so the session still exists during the check.
Instance::~Instance() { LimitEventBuffer(); }

void Instance::LogEvent(CStringView name) {
  // A name not seen before starts at 0, so its first event leaves 1. Names with equal keys share a
  // count.
  ++mEvents.Retrieve(Key32(name), 0u);
  LimitEventBuffer();
}

void Instance::SetState(CStringView name, CStringView value) {
  mStates.Retrieve(Key32(name)) = Key32(value);
  LimitEventBuffer();
}

// The entry stays in mStates with the key of the empty text; it is not removed.
void Instance::ClearState(CStringView name) { SetState(name, CStringView()); }

}  // namespace ORV::Analytics

#pragma once

#include "audio/dsp/Atomic.h"
#include "audio/network/ReferenceMT.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/file/PropertySet.h"
#include "instrument/engine/AssignmentManager.h"
#include "instrument/engine/Module.h"

#include <cstdint>

namespace Plexa::Engine {

/// The assignment manager of one engine module.
///
/// Tables cross threads without a lock: the main thread edits a private copy
/// (the pending table) and publishes it through a DSP::ReferenceMT at the
/// next tick; the audio thread and host threads retain the published table
/// for one use. A superseded table is freed only on the main thread, once
/// the hand-over list is its last holder and no reader is between reading
/// the current pointer and retaining what it read (the reference's reader
/// count): a table a reader may still reach is never freed under it.
class AssignmentManagerImpl final : public AssignmentManager {
  VANTOR_OBJECT_CLASS(AssignmentManagerImpl, AssignmentManager, "Plexa::Engine::AssignmentManagerImpl")
 public:
  using ComponentListener = Vantor::SignalListener<Nodal::Param::Notification, unsigned int>;

  /// For engine, with host told of automation gestures and parameter
  /// changes (none when null) and instanceState holding the type-1 set.
  AssignmentManagerImpl(Module& engine, Vantor::System::AudioPlugin* host, Vantor::File::PropertySet& instanceState,
                        std::uint8_t count);
  ~AssignmentManagerImpl() override;

  Module& GetModule() const noexcept override { return mEngine; }
  unsigned int GetNumParameter() const noexcept override { return mCount; }
  const Assignments& GetAssignments(unsigned int type) const noexcept override;
  std::uint32_t GetEditCount(unsigned int type) const noexcept override { return mEditCounts[type & 1]; }
  const Source* GetSource(unsigned int type, const ParamAddress& address) const noexcept override;
  const Entry* GetDestination(unsigned int type, Source source) const noexcept override;
  void Assign(Source source, const Vantor::Reference<ParamAddress>& address) override;
  void Unassign(Source source) override;
  bool IsValid(Source source) const noexcept override;
  void GetParameterInfo(std::uint8_t slot, Vantor::CString& text) const override;
  float GetParameterValue(std::uint8_t slot) const noexcept override;
  void SetParameterFromHost(std::uint8_t slot, float value) noexcept override;
  void Reset(unsigned int type) override;
  void Decode(unsigned int type, Vantor::Data::Decoder& decoder) override;
  void Encode(unsigned int type, Vantor::Data::Encoder& encoder) const override;
  void ProcessNetwork(Nodal::Network& network, unsigned int frames, const EventBuffer& in,
                      EventBuffer& out) noexcept override;

  /// Re-validates after the network changed, publishes the pending table
  /// and frees the superseded ones no reader holds (main thread, every tick).
  void OnClock();
  /// Tables published and not yet freed, the current one among them.
  unsigned int GetPublishedCount() const noexcept { return mPublished.GetCount(); }

 private:
  using Published = DSP::ReferenceMT<Table>;

  /// The pending table, a copy of the published one when there is none yet.
  Table& Pending();
  Assignments& PendingSet(unsigned int type) { return Get(Pending(), type); }
  static Assignments& Get(Table& table, unsigned int type) noexcept;
  static const Assignments& Get(const Table& table, unsigned int type) noexcept;

  /// Assign and Unassign without counting an edit of the set; false when
  /// nothing changed.
  bool Place(Source source, Vantor::Reference<ParamAddress> address);
  bool Remove(Source source);
  /// Refreshes the live reference of every entry the next publication puts out (the
  /// pending table, else the published one), dropping those that no longer validate.
  void Revalidate();
  void Publish();
  void ListenToComponents();
  void OnEditParam(Nodal::Param::Notification notification, unsigned int index, Nodal::Param::Component& component);
  void AssignDefaultMap();
  void ImportLegacy(Vantor::ArrayViewOfType<const unsigned char> bytes);
  void OnInstanceState(unsigned int code);
  void OnModuleState(unsigned int code);
  /// The set of type from the stored bytes under key of set, if any.
  void DecodeStored(Vantor::File::PropertySet& set, Vantor::Key32 key, unsigned int type);
  /// A new byte array under key of set holding the set of type.
  void EncodeStored(Vantor::File::PropertySet& set, Vantor::Key32 key, unsigned int type) const;
  /// Appends the changed learned parameters after what out holds (audio thread).
  void SendFeedback(Table& table, EventBuffer& out) noexcept;
  void ReportParametersChanged();

  static void OnTick(void* manager);

  Module& mEngine;
  /// Null when the instance's host is no plug-in host.
  Vantor::System::AudioPlugin* mHost;
  Vantor::File::PropertySet& mInstanceState;
  std::uint8_t mCount;
  /// What the host last set per slot.
  Vantor::Array<DSP::Atomic<float>> mHostValues;
  const Vantor::State& mNetworkState;
  unsigned int mNetworkSeen;
  /// Host threads retain from it in const calls.
  mutable Published mPublished;
  std::uint32_t mEditCounts[2] = {0, 0};
  Vantor::Reference<Table, false> mPending;
  Vantor::Sequence<Nodal::Param::Component*, Vantor::Reference<ComponentListener, false>> mComponentListeners;
  /// Where the feedback goes: the host output's events of the block, then the control changes.
  std::uint64_t mOutgoing[kMaxFeedbackEvents] = {};
  Vantor::SignalListener<unsigned int> mInstanceListener;
  Vantor::SignalListener<unsigned int> mModuleListener;
  Vantor::Reference<Vantor::Object, false> mClockListener;
};

}  // namespace Plexa::Engine

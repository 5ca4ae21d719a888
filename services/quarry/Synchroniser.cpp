#include "services/quarry/Synchroniser.h"

#include "services/quarry/Constants.h"

namespace Quarry {

namespace {

Vantor::Address SynchroniserAddress() noexcept { return Vantor::Address::Of<Synchroniser>(Vantor::Key32()); }

}  // namespace

Synchroniser::Synchroniser(Database& database, ORV::Database::Table& table)
    : mDatabase(&database), mTable(table), mHeld(&table) {
  mClock.Start_(this, &OnClock);
  Vantor::Reference<Vantor::Object> self(this);
  database.OnStoreObject(SynchroniserAddress(), self);
}

Synchroniser::~Synchroniser() {
  mStop.store(1, std::memory_order_relaxed);
  mTask = nullptr;
  mClock.Stop();
}

void Synchroniser::Run() {
  // Cleared here, before the worker exists, rather than by the worker: an
  // Abort that came before the worker's first instruction would otherwise
  // be undone by it, and the wait for the worker would never end.
  mStop.store(0, std::memory_order_relaxed);
  mTask = Vantor::System::Task::Create([this](const Vantor::System::Task::RunFlagStruct&) { ProcessBG(*this); },
                                       Vantor::System::kPriorityNormal);
  const Database::Activity* previous = mDatabase->GetActivity();
  Database::Activity::Start(*mDatabase, kSynchronising, previous && previous->GetFlag());
}

void Synchroniser::ProcessBG(Synchroniser& synchroniser) {
  synchroniser.mProgress.store(0, std::memory_order_relaxed);
  synchroniser.OnProcessBG(*synchroniser.mDatabase, synchroniser.mTable, synchroniser.mProgress, synchroniser.mStop);
}

void Synchroniser::OnClock(void* context) {
  Synchroniser& synchroniser = *static_cast<Synchroniser*>(context);
  Database& database = *synchroniser.mDatabase;
  if (synchroniser.mTask->IsBusy()) {
    if (Database::Activity* activity = database.GetActivity())
      activity->SetProgress(synchroniser.mProgress.load(std::memory_order_relaxed));
    return;
  }
  synchroniser.mClock.Stop();
  synchroniser.mTask = nullptr;
  synchroniser.OnComplete(database, synchroniser.mTable);
  database.OnRemoveObject(Vantor::Address::Of<Database::Activity>(Vantor::Key32()));
  // The database's hold goes last: the synchroniser may end here.
  database.OnRemoveObject(SynchroniserAddress());
}

void Synchroniser::Abort(Database& database) {
  Vantor::Object* found = nullptr;
  database.OnQueryObject(SynchroniserAddress(), found);
  if (!found) return;
  const Vantor::Reference<Synchroniser> held(static_cast<Synchroniser*>(found));
  database.OnRemoveObject(SynchroniserAddress());
  held->mClock.Stop();
  held->mStop.store(1, std::memory_order_relaxed);
  held->mTask->Wait();
}

}  // namespace Quarry

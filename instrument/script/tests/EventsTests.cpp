/*
 * Drives the script event stream through Insert, iteration and AllNotesOff, and compares the
 * binary records and the held-note state with literal values. Insert takes a script event, checks
 * it against the access token's frame count and keyboard, draws ids from the global packet counter
 * and writes a 12-byte control record or a 16-byte clock record. Iterators turn the records back
 * into script events. Since the counter is global, a test that expects particular ids has to set
 * it first. The last test has Python decode the raw bytes, as a check of the layout that does not
 * rely on the C++ structs.
 */
#include "instrument/script/Events.h"

#include "audio/network/PacketId.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using NodalVM::AccessData;
using NodalVM::Event;
using NodalVM::EventStreamWrapper;

/// One record as the stream holds it, whatever its type.
struct Record {
  std::uint8_t type;
  std::uint16_t offset;
  std::uint16_t id;
  std::uint16_t number;
  float value;
  bool operator==(const Record&) const = default;
};

std::vector<Record> Records(const Nodal::EventStream& stream) {
  std::vector<Record> out;
  for (unsigned int i = 0; i < stream.GetCount(); ++i) {
    Nodal::ControlEvent control{};
    // Copied as a control record whatever the type. A clock record would show its source split
    // over id and number and its tempo as the value, so the tables using this hold control events
    // only.
    std::memcpy(&control, &stream.GetEvent(i), sizeof control);
    out.push_back({control.type, control.offset, control.id, control.number, control.value});
  }
  return out;
}

Event Make(std::uint8_t type, std::int32_t position, std::int32_t ivalue, float fvalue = 0.0f) {
  // The packet id is left alone: the ids expected in the tests come from the counter or from the
  // held note, not from the event passed in.
  Event event;
  event.type = type;
  event.position = position;
  event.ivalue = ivalue;
  event.fvalue = fvalue;
  return event;
}

/// A processor's block: an output stream with its fixed room, a keyboard
/// state and the access token over them, the id counter at a known place.
class Block : public ::testing::Test {
 protected:
  void SetUp() override {
    // The room is reserved before any insert; the test of a full stream relies on this to see
    // drops instead of growth.
    EventStreamWrapper::ReserveOutput(stream);
    access.keyboard = &keys;
    // Valid positions are 0 to 127.
    access.frames = 128;
    // The counter is advanced before use, so the first id drawn is 101.
    Nodal::Detail::g_packetid = 100;
  }

  Nodal::EventStream stream;
  Nodal::KeyboardState keys;
  AccessData access;
};

struct InsertCase {
  const char* name;
  std::vector<Event> events;
  std::vector<Record> expected;
  // Expected count of changes to the held notes. A retrigger counts once although it writes two
  // records, and after-touch, controllers and program changes add nothing.
  std::uint32_t changes;
};

TEST_F(Block, InsertWritesRecordsAndTracksHeldNotes) {
  using namespace Nodal;
  // Types as used here: 1 clock, 2 trigger, 3 after-touch, 4 release, 5 choke, 6 controller, 7
  // program change. Numbers keep their low seven bits: 200 AND 127 is 72, 188 AND 127 is 60. A
  // release or choke is written with value 0, so the 0.7 passed in is lost. Ids follow the order
  // of insertion, not of time, which is why the sorted row starts with 102.
  const InsertCase cases[] = {
      {"trigger takes a new id", {Make(2, 10, 60, 0.5f)}, {{2, 10, 101, 60, 0.5f}}, 1},
      {"retrigger chokes the held note first, one change",
       {Make(2, 4, 60, 1.0f), Make(2, 20, 60, 0.25f)},
       {{2, 4, 101, 60, 1.0f}, {5, 20, 101, 60, 0.0f}, {2, 20, 102, 60, 0.25f}},
       2},
      {"release of a held note repeats its id",
       {Make(2, 1, 64), Make(4, 9, 64, 0.7f)},
       {{2, 1, 101, 64, 0.0f}, {4, 9, 101, 64, 0.0f}},
       2},
      {"release never triggered writes nothing", {Make(4, 0, 61)}, {}, 0},
      {"choke never triggered writes nothing", {Make(5, 0, 61)}, {}, 0},
      {"position at the frame count is outside", {Make(2, 128, 60)}, {}, 0},
      {"negative position is outside", {Make(2, -1, 60)}, {}, 0},
      {"null type writes nothing", {Make(0, 3, 60)}, {}, 0},
      {"type above 7 writes nothing", {Make(8, 3, 60)}, {}, 0},
      {"after-touch takes a fresh id, not the held one",
       {Make(2, 0, 72), Make(3, 5, 200, 0.3f)},
       {{2, 0, 101, 72, 0.0f}, {3, 5, 102, 72, 0.3f}},
       1},
      {"controller number AND 127", {Make(6, 7, 200, 0.5f)}, {{6, 7, 101, 72, 0.5f}}, 0},
      {"program change", {Make(7, 2, 5, 0.0f)}, {{7, 2, 101, 5, 0.0f}}, 0},
      {"note number AND 127 for notes",
       {Make(2, 0, 188), Make(4, 1, 60)},
       {{2, 0, 101, 60, 0.0f}, {4, 1, 101, 60, 0.0f}},
       2},
      {"out of order offsets come out sorted, ties in insertion order",
       {Make(6, 10, 1, 0.1f), Make(6, 5, 2, 0.2f), Make(6, 10, 3, 0.3f)},
       {{6, 5, 102, 2, 0.2f}, {6, 10, 101, 1, 0.1f}, {6, 10, 103, 3, 0.3f}},
       0},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Stream, held notes and counter all start over for each row. A note left held would add a
    // choke to a later trigger of the same number, and a running counter would shift every
    // expected id.
    stream.OnClear();
    keys = {};
    Nodal::Detail::g_packetid = 100;
    for (const Event& e : c.events) EventStreamWrapper::Insert(stream, &access, e);
    EXPECT_EQ(Records(stream), c.expected);
    EXPECT_EQ(keys.changes, c.changes);
  }
}

TEST_F(Block, ClockRecordRoundTripsThroughIteration) {
  // For a clock the position becomes the offset, ivalue the tick and fvalue the tempo. The source
  // is not taken from the event.
  Event clock = Make(1, 5, 42, 2.5f);
  EventStreamWrapper::Insert(stream, &access, clock);
  ASSERT_EQ(stream.GetCount(), 1u);
  const auto& record = static_cast<const Nodal::ClockEvent&>(stream.GetEvent(0));
  EXPECT_EQ(record.length, 16);
  EXPECT_EQ(record.source, 5381u);
  EXPECT_EQ(record.tempo, 2.5f);
  EXPECT_EQ(record.tick, 42u);

  EventStreamWrapper::Iterator it(stream);
  Event* out = nullptr;
  ASSERT_TRUE(it.Next(out));
  EXPECT_EQ(out->type, 1);
  EXPECT_EQ(out->ivalue, 42);
  EXPECT_EQ(out->fvalue, 2.5f);
  EXPECT_EQ(out->position, 5);

  Nodal::EventStream again;
  EventStreamWrapper::Insert(again, &access, *out);
  ASSERT_EQ(again.GetCount(), 1u);
  // All 16 bytes are compared, so a field lost on the way through the script event would show up
  // here.
  EXPECT_EQ(std::memcmp(&again.GetEvent(0), &stream.GetEvent(0), 16), 0);
  out->Release();
}

TEST_F(Block, IterationYieldsTimeOrderAndEndsLeavingTheOutArgument) {
  EventStreamWrapper::Insert(stream, &access, Make(2, 10, 60, 1.0f));
  EventStreamWrapper::Insert(stream, &access, Make(1, 5, 7, 2.0f));
  EventStreamWrapper::Iterator it(stream);
  Event* out = nullptr;
  ASSERT_TRUE(it.Next(out));
  EXPECT_EQ(out->type, 1);
  ASSERT_TRUE(it.Next(out));
  EXPECT_EQ(out->type, 2);
  EXPECT_EQ(out->packetid, 101);
  EXPECT_EQ(out->ivalue, 60);
  // At the end Next returns false and leaves the pointer as it was, so the last event is still
  // held and needs the one Release below.
  Event* const last = out;
  EXPECT_FALSE(it.Next(out));
  EXPECT_EQ(out, last);
  out->Release();

  EventStreamWrapper::Iterator empty;
  Event* none = nullptr;
  EXPECT_FALSE(empty.Next(none));
  EXPECT_EQ(none, nullptr);
}

TEST_F(Block, TheRingHandsOutTheSameObjectEvery128Events) {
  // One event more than the ring has objects, all at offset 0 so that they keep their insertion
  // order.
  for (int i = 0; i < 129; ++i) EventStreamWrapper::Insert(stream, &access, Make(6, 0, i & 127, 0.0f));
  ASSERT_EQ(stream.GetCount(), 129u);
  EventStreamWrapper::Iterator it(stream);
  Event* out = nullptr;
  ASSERT_TRUE(it.Next(out));
  Event* const first = out;
  // Together with the call above this makes 128 events. The 129th then arrives in the first one's
  // object, so a pointer kept that long shows a later event.
  for (int i = 1; i < 128; ++i) ASSERT_TRUE(it.Next(out));
  EXPECT_NE(out, first);
  ASSERT_TRUE(it.Next(out));
  EXPECT_EQ(out, first);
  out->Release();
}

TEST_F(Block, AnIteratorSurvivesItsStreamBeingClearedAndReleased) {
  auto* owned = new (Vantor::Heap{}) Nodal::EventStream;
  // This reference is the test's own. Once it is released below, the iterator's reference alone
  // keeps the stream alive.
  owned->Retain();
  EventStreamWrapper::Insert(*owned, &access, Make(6, 0, 1, 0.0f));
  EventStreamWrapper::Insert(*owned, &access, Make(6, 1, 2, 0.0f));
  EventStreamWrapper::Iterator it(*owned);
  // Clearing comes after the iterator was made: Next has to go by the stream's present contents,
  // not by a count taken at the start.
  owned->OnClear();
  owned->Release();
  Event* out = nullptr;
  EXPECT_FALSE(it.Next(out));
}

TEST_F(Block, LoopIteratorsComeFromThePoolAndGoBackOnTheirLastRelease) {
  EventStreamWrapper::Insert(stream, &access, Make(6, 0, 1, 0.0f));
  const unsigned int before = stream.GetRetainCount();
  std::vector<EventStreamWrapper::Iterator*> held;
  for (unsigned int i = 0; i < EventStreamWrapper::Iterator::kPoolSize; ++i) {
    EventStreamWrapper::Iterator& it = EventStreamWrapper::Iterator::Take(stream);
    // Take hands the iterator over without a reference for the caller, who must retain it; the
    // matching Release is what returns the slot.
    EXPECT_EQ(it.GetRetainCount(), 0u);
    it.Retain();
    held.push_back(&it);
  }
  EXPECT_EQ(EventStreamWrapper::Iterator::CountTaken(), EventStreamWrapper::Iterator::kPoolSize);
  // Each taken iterator holds one reference to the stream.
  EXPECT_EQ(stream.GetRetainCount(), before + EventStreamWrapper::Iterator::kPoolSize);
  for (std::size_t i = 1; i < held.size(); ++i) EXPECT_NE(held[i], held[i - 1]);

  // Every slot held: the next loop still iterates, on an iterator of its own.
  EventStreamWrapper::Iterator& extra = EventStreamWrapper::Iterator::Take(stream);
  extra.Retain();
  for (EventStreamWrapper::Iterator* it : held) EXPECT_NE(&extra, it);
  Event* out = nullptr;
  EXPECT_TRUE(extra.Next(out));
  EXPECT_EQ(out->ivalue, 1);
  EXPECT_FALSE(extra.Next(out));
  out->Release();
  extra.Release();

  for (EventStreamWrapper::Iterator* it : held) it->Release();
  EXPECT_EQ(EventStreamWrapper::Iterator::CountTaken(), 0u);
  // Back at the starting count, so the extra iterator has let go of the stream as well as the
  // pooled ones.
  EXPECT_EQ(stream.GetRetainCount(), before);

  // A freed slot starts over at the stream's current events.
  EventStreamWrapper::Iterator& again = EventStreamWrapper::Iterator::Take(stream);
  again.Retain();
  // The event was already released above, so the stale pointer is cleared before Next sees it.
  out = nullptr;
  EXPECT_TRUE(again.Next(out));
  EXPECT_FALSE(again.Next(out));
  out->Release();
  again.Release();
  EXPECT_EQ(EventStreamWrapper::Iterator::CountTaken(), 0u);
}

TEST_F(Block, NoteIdsWrapFrom32767ToZero) {
  Nodal::Detail::g_packetid = 32766;
  EXPECT_EQ(NodalVM::NewNoteId(), 32767);
  EXPECT_EQ(NodalVM::NewNoteId(), 0);
  EXPECT_EQ(NodalVM::NewNoteId(), 1);
  // A host input's id with bit 15 in the counter does not leak into ours.
  Nodal::Detail::g_packetid = 0x8005;
  EXPECT_EQ(NodalVM::NewNoteId(), 6);
}

TEST_F(Block, AllNotesOffChokesHeldNotesAscendingAtOffsetZero) {
  EventStreamWrapper::Insert(stream, &access, Make(2, 50, 100));
  EventStreamWrapper::Insert(stream, &access, Make(2, 60, 3));
  // Clearing the stream removes the two trigger records but leaves both notes held in the keyboard
  // state.
  stream.OnClear();
  const std::uint32_t before = keys.changes;
  EventStreamWrapper::AllNotesOff(stream, &access);
  // Ordered by note number, not by age: note 3 was triggered second and so carries id 102, yet it
  // comes first. Each choke repeats the id of its own trigger.
  EXPECT_EQ(Records(stream), (std::vector<Record>{{5, 0, 102, 3, 0.0f}, {5, 0, 101, 100, 0.0f}}));
  EXPECT_EQ(keys.changes, before + 1);
  EXPECT_FALSE(keys.IsHeld(3));
  EXPECT_FALSE(keys.IsHeld(100));

  stream.OnClear();
  EventStreamWrapper::AllNotesOff(stream, &access);
  EXPECT_EQ(stream.GetCount(), 0u);
  // The change count rises by one per call, however many notes were held, even none.
  EXPECT_EQ(keys.changes, before + 2);
}

TEST_F(Block, AnAccessTheComponentDidNotHandOverWritesNothing) {
  // Neither a keyboard nor a frame count is set; this must be refused just as a null token is.
  AccessData blank;
  EventStreamWrapper::Insert(stream, &blank, Make(2, 0, 60));
  EventStreamWrapper::Insert(stream, nullptr, Make(2, 0, 60));
  EventStreamWrapper::AllNotesOff(stream, nullptr);
  EXPECT_EQ(stream.GetCount(), 0u);
}

TEST_F(Block, AnInsertBeyondTheReservedRoomIsDroppedAndCounted) {
  const unsigned int capacity = stream.GetIndex().GetCapacity();
  // The address is kept to show that the payload is never reallocated while the stream overflows.
  const auto* payload = stream.GetPayload().GetData();
  ASSERT_GE(capacity, NodalVM::kReservedOutputEvents);
  // Only 12-byte records: the 256 entries are what runs out first.
  for (unsigned int i = 0; i < NodalVM::kReservedOutputEvents + 10; ++i)
    EventStreamWrapper::Insert(stream, &access, Make(6, 0, 1, 0.0f));
  EXPECT_LE(stream.GetCount(), capacity);
  // Every insert is either stored or counted as dropped: 266 attempts in all.
  EXPECT_EQ(stream.GetCount() + access.dropped, NodalVM::kReservedOutputEvents + 10);
  EXPECT_GT(access.dropped, 0u);
  EXPECT_EQ(stream.GetIndex().GetCapacity(), capacity);
  EXPECT_EQ(stream.GetPayload().GetData(), payload);
}

}  // namespace

namespace {

/// What python3's struct module reads from the records at path: one line a
/// record, its fields by the record's own length.
std::string ReadWithPython(const std::string& path) {
  // The first byte of a record is its length and picks the layout: 12 means length, type, offset,
  // id, number and value, anything else the clock's source, tempo and tick after the offset. The <
  // sign means little-endian without padding. If Python cannot run, the result is empty and the
  // comparison fails.
  const std::string command =
      "python3 -c \"import struct,sys\n"
      "data=open(sys.argv[1],'rb').read(); i=0\n"
      "while i < len(data):\n"
      "  n=data[i]\n"
      "  f=struct.unpack('<BBHHHf' if n == 12 else '<BBHIfi', data[i:i+n])\n"
      "  print(' '.join(repr(x) for x in f)); i+=n\" " +
      path;
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

TEST(EventRecords, PythonStructReadsTheWrittenRecords) {
  Nodal::EventStream stream;
  Nodal::KeyboardState keys;
  AccessData access{&keys, 64};
  // The clock draws no id, so the trigger gets 42 and the controller 43. The release then repeats
  // 42. Controller 135 AND 127 is 7.
  Nodal::Detail::g_packetid = 41;
  EventStreamWrapper::Insert(stream, &access, Make(1, 2, -7, 2.5f));
  EventStreamWrapper::Insert(stream, &access, Make(2, 3, 60, 0.5f));
  EventStreamWrapper::Insert(stream, &access, Make(6, 4, 135, 0.25f));
  EventStreamWrapper::Insert(stream, &access, Make(4, 5, 60));

  const std::string path = ::testing::TempDir() + "plexa_script_records.bin";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // Each record is written at its own length with nothing between, 16 + 3 × 12 = 52 bytes, so the
  // reader can step by the length byte.
  for (unsigned int i = 0; i < stream.GetCount(); ++i)
    std::fwrite(&stream.GetEvent(i), 1, stream.GetEvent(i).length, file);
  std::fclose(file);

  EXPECT_EQ(ReadWithPython(path),
            "16 1 2 5381 2.5 -7\n"
            "12 2 3 42 60 0.5\n"
            "12 6 4 43 7 0.25\n"
            "12 4 5 42 60 0.0\n");
  std::remove(path.c_str());
}

}  // namespace

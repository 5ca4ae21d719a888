/*
 * Checks the .metadata file that keeps one record per file of a folder, from its byte layout up to
 * concurrent writers. Small helpers build the expected bytes by hand, so the encoder and decoder
 * are compared with the format and not with each other. The plain tests cover entry keys, damaged
 * input and the order of entries in memory. The fixture tests work in a temporary folder through
 * WriteFolderEntry, ReadFolderMetaData and FindFolderEntry. There a write reads the present file,
 * changes one entry and replaces the file as a whole, so writers must take turns.
 */
#include "services/nimbus/MetaDataFile.h"

#include "framework/core/Library.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Library.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Plexa::Nimbus {
namespace {

namespace fs = std::filesystem;

// Shifting puts the low byte first whatever the machine's own byte order: 0x3439C7E3 becomes e3 c7
// 39 34.
std::string Little32(std::uint32_t word) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(word >> (8 * i));
  return bytes;
}

// An entry is a key, a length and the value's bytes, with no padding or terminator. Entry(1,
// "one") takes 4 + 4 + 3 = 11 bytes.
std::string Entry(std::uint32_t key, const std::string& value) {
  return Little32(key) + Little32(static_cast<std::uint32_t>(value.size())) + value;
}

// Twelve bytes that come before the entries. The count is a free argument, so a test can announce
// more or fewer entries than follow.
std::string Header(std::uint32_t count, std::uint32_t version = 0) {
  return Little32(kMetaDataFileHeader) + Little32(version) + Little32(count);
}

Vantor::Array<unsigned char> Value(const std::string& text) {
  return Vantor::Array<unsigned char>(
      Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                                   static_cast<unsigned int>(text.size())));
}

// Built from a begin and an end, so zero bytes inside a value survive.
std::string Text(const Vantor::Array<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

Vantor::WString Wide(const std::string& utf8) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(utf8.data(), static_cast<unsigned int>(utf8.size())), wide);
  return wide;
}

TEST(MetaDataFileTest, TheEntryKeyIsTheNameADotAndTheLowerCasedExtension) {
  struct Case {
    const wchar_t* file;
    const wchar_t* hashed;
  };
  const Case cases[] = {
      {L"Kick.WAV", L"Kick.wav"},
      {L"/some/folder/Kick.WAV", L"Kick.wav"},  // the folder is no part of it
      {L"kick.WAV", L"kick.wav"},
      {L"README", L"README."},                   // the dot without an extension
      {L".hidden", L".hidden"},                  // a leading only dot: an empty name
      {L"Loop.1.AIF", L"Loop.1.aif"},            // the last dot splits
      {L"Pad.\u00C9X", L"Pad.\u00E9x"},          // Windows-1252 letters fold too
      {L"Pad.\u03A9", L"Pad.\u03A9"},            // from 256 up, unchanged
      {L"\U0001F600.Wav", L"\U0001F600.wav"},    // a code point beyond 16 bits counts whole
  };
  // The expected key is the hash of the wide string in the second column, so a failure means that
  // GetEntryKey split or folded the name differently.
  for (const Case& c : cases)
    EXPECT_EQ(GetEntryKey(Vantor::WStringView(c.file, wcslen(c.file))),
              Vantor::Key32(Vantor::WStringView(c.hashed, wcslen(c.hashed))))
        << std::string(c.file, c.file + wcslen(c.file));
  // A fixed number guards the hash itself, which the comparisons above would miss if both sides
  // changed. Stored files depend on it, since an entry is found by its key alone.
  EXPECT_EQ(GetEntryKey(Vantor::WStringView(L"Kick.WAV", 8)).GetValue(), 0x3439C7E3u);
  EXPECT_EQ(GetEntryKey(Vantor::WStringView(L"kick.WAV", 8)), GetEntryKey(Vantor::WStringView(L"kick.wav", 8)));
  EXPECT_NE(GetEntryKey(Vantor::WStringView(L"Kick.wav", 8)), GetEntryKey(Vantor::WStringView(L"kick.wav", 8)))
      << "the name keeps its case";
}

TEST(MetaDataFileTest, TheReaderBelievesNoCountOrLength) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> values;  // in key order
    bool whole;
  };
  // Two whole entries that most cases reuse, so what follows them or what the header claims is the
  // part under test.
  const std::string two = Entry(1, "one") + Entry(2, "two");
  // Damage costs what comes after it, not the entries before it. In "cut mid-entry" ten of the
  // third entry's thirteen bytes remain: key, length and two of five letters. A length of
  // 0xFFFFFFFF would wrap if added to a 32-bit offset, and the same number as a count must not be
  // used to reserve memory or loop on. Bytes left over after the last entry also make the file not
  // whole.
  const Case cases[] = {
      {"no file", "", {}, true},
      {"eight bytes", Little32(kMetaDataFileHeader) + Little32(0), {}, false},
      {"no count", Little32(kMetaDataFileHeader) + Little32(0) + "ab", {}, false},
      {"another header", Little32(0x12345678) + Little32(0) + Little32(2) + two, {}, false},
      {"another version", Header(2, 1) + two, {}, false},
      {"whole", Header(2) + two, {"one", "two"}, true},
      {"any order", Header(2) + Entry(2, "two") + Entry(1, "one"), {"one", "two"}, true},
      {"cut mid-entry", Header(3) + two + Entry(3, "three").substr(0, 10), {"one", "two"}, false},
      {"cut in a key", Header(3) + two + "\x03\x00", {"one", "two"}, false},
      {"a length past the end", Header(2) + Entry(1, "one") + Little32(2) + Little32(0xFFFFFFFFu) + "x", {"one"}, false},
      {"a count past the end", Header(0xFFFFFFFFu) + two, {"one", "two"}, false},
      {"bytes after the last", Header(1) + Entry(1, "one") + "tail", {"one"}, false},
      {"an empty value", Header(1) + Entry(7, ""), {""}, true},
  };
  for (const Case& c : cases) {
    // A new map for each case, so entries from one case cannot pass for those of the next.
    FolderMetaData entries;
    const bool whole = Detail::DecodeFolderMetaData(
        Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                                     static_cast<unsigned int>(c.bytes.size())),
        entries);
    std::vector<std::string> values;
    for (const auto& entry : entries) values.push_back(Text(entry.value));
    EXPECT_EQ(values, c.values) << c.what;
    EXPECT_EQ(whole, c.whole) << c.what;
  }
}

TEST(MetaDataFileTest, EntriesAreWrittenInAscendingKeyOrder) {
  FolderMetaData entries;
  // Inserted out of order on purpose. As signed numbers 0x80000000 and 0xF0000000 would be
  // negative and sort before 5; the file must have 5 first.
  entries.Retrieve(Vantor::Key32(0xF0000000u)) = Value("high");
  entries.Retrieve(Vantor::Key32(5u)) = Value("low");
  entries.Retrieve(Vantor::Key32(0x80000000u)) = Value("mid");
  EXPECT_EQ(Text(Detail::EncodeFolderMetaData(entries)),
            Header(3) + Entry(5, "low") + Entry(0x80000000u, "mid") + Entry(0xF0000000u, "high"))
      << "compared as unsigned numbers";
}

class FolderTest : public ::testing::Test {
 protected:
  FolderTest() {
    // A local array and not a pointer to a literal, because mkdtemp writes the final name over the
    // X characters.
    char pattern[] = "/tmp/kerf-nimbus-metadata-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // The folder ends with a slash, as in the other calls here that name a folder.
    folder = Wide(root.string() + "/");
  }
  // The folder is removed in the destructor's body, before the library references among the
  // members are released.
  ~FolderTest() override { fs::remove_all(root); }

  std::string Read(const std::string& name) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(root / name, std::ios::binary) << bytes;
  }
  bool Store(std::uint32_t key, const std::string& value) const {
    const Vantor::Array<unsigned char> bytes = Value(value);
    return WriteFolderEntry(folder.GetView(), Vantor::Key32(key), bytes.GetView());
  }
  std::vector<std::string> Values() const {
    // Entries that could be decoded are returned even when the file is damaged, and a missing file
    // gives an empty list.
    FolderMetaData entries;
    ReadFolderMetaData(folder.GetView(), entries);
    std::vector<std::string> values;
    for (const auto& entry : entries) values.push_back(Text(entry.value));
    return values;
  }

  // The file library is made from the core library, so core is declared first; members are
  // destroyed in reverse order and it is released last.
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  fs::path root;
  Vantor::WString folder;
};

TEST_F(FolderTest, AWriteAddsOrReplacesOneEntryAndKeepsTheOthers) {
  EXPECT_TRUE(Values().empty()) << "no file yet";
  ASSERT_TRUE(Store(2, "two"));
  ASSERT_TRUE(Store(1, "one"));
  // The second write to key 2 replaces the value and leaves the count at two. The file comes out
  // in key order although key 2 was stored first.
  ASSERT_TRUE(Store(2, "TWO"));
  EXPECT_EQ(Read(".metadata"), Header(2) + Entry(1, "one") + Entry(2, "TWO"));
  for (const auto& entry : fs::directory_iterator(root))
    EXPECT_EQ(entry.path().filename(), ".metadata") << "no new file is left beside it";
}

TEST_F(FolderTest, AFileOfAnotherVersionIsIgnoredAndKeptAsideByTheNextWrite) {
  // The entry is well formed and just the version differs, so the version alone makes the reader
  // ignore the file.
  const std::string other = Header(1, 1) + Entry(9, "nine");
  Write(".metadata", other);
  EXPECT_TRUE(Values().empty());
  EXPECT_EQ(Read(".metadata"), other) << "reading changes nothing";
  ASSERT_TRUE(Store(4, "four"));
  EXPECT_EQ(Read(".metadata"), Header(1) + Entry(4, "four")) << "only what was written since";
  EXPECT_EQ(Read(".metadata.damaged"), other) << "the old file used to be lost";
}

TEST_F(FolderTest, AFileCutMidEntryKeepsItsWholeEntries) {
  const std::string whole = Header(3) + Entry(1, "one") + Entry(2, "two") + Entry(3, "three");
  // Dropping three bytes leaves "th" of the value "three", so the third entry's length reaches
  // past the end of the file.
  const std::string cut = whole.substr(0, whole.size() - 3);
  Write(".metadata", cut);
  EXPECT_EQ(Values(), (std::vector<std::string>{"one", "two"}));
  // The write starts from the two entries that were readable and adds its own, while the cut bytes
  // move to the .damaged file unchanged.
  ASSERT_TRUE(Store(4, "four"));
  EXPECT_EQ(Values(), (std::vector<std::string>{"one", "two", "four"}));
  EXPECT_EQ(Read(".metadata.damaged"), cut);
}

TEST_F(FolderTest, AFailedWriteLeavesTheOldFileAndSaysSo) {
  ASSERT_TRUE(Store(1, "one"));
  const Vantor::WString missing = Wide(root.string() + "/gone/");
  const Vantor::Array<unsigned char> bytes = Value("x");
  EXPECT_FALSE(WriteFolderEntry(missing.GetView(), Vantor::Key32(1u), bytes.GetView())) << "no folder";
  EXPECT_FALSE(WriteFolderEntry(Vantor::WStringView(), Vantor::Key32(1u), bytes.GetView())) << "no folder named";
  // A folder in the file's place cannot be replaced by a file, even by root.
  fs::create_directories(root / "blocked" / ".metadata");
  // The folder itself exists here, so this write gets further than the two above and fails when
  // the new file should take its place.
  const Vantor::WString blocked = Wide((root / "blocked").string() + "/");
  EXPECT_FALSE(WriteFolderEntry(blocked.GetView(), Vantor::Key32(1u), bytes.GetView()));
  EXPECT_EQ(Values(), std::vector<std::string>{"one"});
}

TEST_F(FolderTest, OneEntryIsFoundByWalkingTheFileAsTheFullReadDoes) {
  // Key 2 occurs twice, and the last entry has nine of its thirteen bytes: key, length and one
  // letter. The search must treat both as the full read does.
  Write(".metadata", Header(4) + Entry(1, "one") + Entry(2, "first") + Entry(2, "second") + Entry(3, "three").substr(0, 9));
  const auto find = [this](std::uint32_t key) {
    // The value starts with a marker, so a failed search also shows that it left the caller's
    // array alone.
    Vantor::Array<unsigned char> value = Value("untouched");
    const bool found = FindFolderEntry(folder.GetView(), Vantor::Key32(key), value);
    return (found ? "found " : "none ") + Text(value);
  };
  EXPECT_EQ(find(1), "found one");
  EXPECT_EQ(find(2), "found second") << "as the map keeps the last";
  EXPECT_EQ(find(3), "none untouched") << "an entry past the end";
  EXPECT_EQ(find(4), "none untouched");
  EXPECT_EQ(Values(), (std::vector<std::string>{"one", "second"}));
  Vantor::Array<unsigned char> none;
  EXPECT_FALSE(FindFolderEntry(Vantor::WStringView(), Vantor::Key32(1u), none)) << "no folder named";
}

TEST_F(FolderTest, TwoThreadsWritingIntoOneFolderLoseNoEntry) {
  // The threads use separate keys: the first writes 1 to 500, the second 501 to 1000. The value is
  // the key minus one as text, so key 501 holds "500".
  constexpr std::uint32_t kEach = 500;
  std::vector<std::thread> writers;
  // Failures are counted across the threads and checked once after the join.
  std::atomic<int> failures{0};
  for (std::uint32_t thread = 0; thread < 2; ++thread)
    writers.emplace_back([this, thread, &failures] {
      for (std::uint32_t entry = 0; entry < kEach; ++entry)
        if (!Store(thread * kEach + entry + 1, std::to_string(thread * kEach + entry))) ++failures;
    });
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures.load(), 0);
  FolderMetaData entries;
  ReadFolderMetaData(folder.GetView(), entries);
  // Each write replaces the whole file. Without a lock around reading and replacing, one thread
  // would put back a state that lacks the other's newest entry, and the total would fall short of
  // 1000.
  ASSERT_EQ(entries.GetSize(), 2 * kEach) << "the last writer used to win";
  for (std::uint32_t key = 1; key <= 2 * kEach; ++key) {
    const Vantor::Array<unsigned char>* value = entries.SearchValue(Vantor::Key32(key), nullptr);
    ASSERT_NE(value, nullptr) << key;
    EXPECT_EQ(Text(*value), std::to_string(key - 1));
  }
}

TEST_F(FolderTest, TwoProcessesWritingIntoOneFolderLoseNoEntry) {
  constexpr std::uint32_t kEach = 300;
  // Parent and child write at the same time into the same folder, the parent keys 1 to 300 and the
  // child 301 to 600. They share no memory, so a lock held inside one process would not be enough.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = true;
    // The &= does not short-circuit, so the child goes on writing after a failure and reports it
    // in its exit code.
    for (std::uint32_t entry = 0; entry < kEach; ++entry) ok &= Store(kEach + entry + 1, "child");
    // _exit leaves without running destructors; otherwise the child could remove the folder that
    // the parent is still writing to, or carry on as a second test run.
    _exit(ok ? 0 : 1);
  }
  for (std::uint32_t entry = 0; entry < kEach; ++entry) EXPECT_TRUE(Store(entry + 1, "parent"));
  int status = 0;
  // The entries are counted after the child has ended, when both sides have finished writing.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  FolderMetaData entries;
  ReadFolderMetaData(folder.GetView(), entries);
  EXPECT_EQ(entries.GetSize(), 2 * kEach) << "the folder lock orders the processes too";
}

}  // namespace
}  // namespace Plexa::Nimbus

/*
 * Checks how a script component's state becomes bytes and comes back, and which program paths may
 * load. The state tests build layouts by hand or through the encoder and give them to Decode
 * together with a version; Python's struct module serves as a second, independent reader. The path
 * tests lay out real folders and symbolic links under /tmp and compare the resolved path with the
 * expected one, where an empty result means refused.
 */
#include "instrument/script/VantorVMState.h"

#include "framework/core/UTF8.h"
#include "framework/testing/RunTool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Plexa::Engine::ResolveAllowedProgram;
using Plexa::Engine::VantorVMState;
using Vantor::WString;

using Bytes = std::vector<unsigned char>;

// The length is passed along, so the text needs no terminating zero. The inverse is Narrow.
WString Wide(const std::string& text) {
  WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
  return wide;
}

std::string Narrow(const WString& wide) {
  Vantor::CString narrow;
  Vantor::EncodeUTF8(wide.GetView(), narrow);
  return std::string(narrow.GetData(), narrow.GetSize());
}

// Copies the encoder's output into a std::vector so that tests can compare whole layouts with ==.
// A failed encoder is reported but does not stop the test.
Bytes Encoded(const VantorVMState& state) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  state.Encode(encoder);
  EXPECT_FALSE(encoder.IsFailed());
  return Bytes(bytes.begin(), bytes.end());
}

/// Appends value's little-endian bytes.
template <class T>
void Put(Bytes& bytes, T value) {
  // The lowest byte goes first whatever the machine's own order: the 16-bit value 0x0102 is
  // appended as 02 01.
  for (unsigned int i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

/// A stored path and flag, as every version begins.
Bytes PathAndFlag(const std::string& ascii, unsigned char flag) {
  // The length counts 16-bit units, not bytes. "a.txt" with flag 3 gives 05 00, then five units of
  // two bytes, then 03: 13 bytes in all. A char is widened as it stands, so the text must be
  // ASCII.
  Bytes bytes;
  Put<std::uint16_t>(bytes, static_cast<std::uint16_t>(ascii.size()));
  for (char c : ascii) Put<std::uint16_t>(bytes, static_cast<std::uint16_t>(c));
  bytes.push_back(flag);
  return bytes;
}

TEST(VantorVMState, TheCurrentBytesReadBackFieldByFieldWithPythonStruct) {
  // 250 would show a byte treated as signed, and the closing 0 would show an array cut at a zero.
  const unsigned char stored[] = {1, 2, 3, 250, 0};
  VantorVMState state;
  // The é takes two bytes in UTF-8 but one 16-bit unit in the layout, so a length counted in the
  // wrong measure would shift the fields after it.
  state.program = Wide("/patches/Arp é.txt");
  state.enabled = true;
  state.number = -7;
  state.bytes = {stored, sizeof stored};
  const Bytes bytes = Encoded(state);

  // mkstemp writes the chosen name over the X's, so the pattern has to be a writable array. It
  // also creates and opens the file; the descriptor is closed at once because the stream below
  // opens the file by name.
  char pattern[] = "/tmp/kerf-vantorvm-XXXXXX";
  const int file = mkstemp(pattern);
  ASSERT_GE(file, 0);
  close(file);
  std::ofstream(pattern, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  // The "<" in the formats means little-endian without padding, so "BiI" takes 1 + 4 + 4 = 9
  // bytes, which is the step added to o. The last printed value is True only if the fields use up
  // the whole file.
  const std::string script =
      "import struct,sys\n"
      "b=open(sys.argv[1],'rb').read(); o=0\n"
      "(n,)=struct.unpack_from('<H',b,o); o+=2\n"
      "units=struct.unpack_from('<%dH'%n,b,o); o+=2*n\n"
      "(flag,number,count)=struct.unpack_from('<BiI',b,o); o+=9\n"
      "data=b[o:o+count]; o+=count\n"
      "print(''.join(map(chr,units)).encode('utf-8').hex(), flag, number, count, data.hex(), o==len(b))\n";
  // "python3 -" reads the program from standard input, which leaves the file name as argv[1]. The
  // quoted 'EOF' keeps the shell from expanding anything inside the script.
  const std::string printed =
      Vantor::Testing::RunTool("python3 - " + std::string(pattern) + " <<'EOF'\n" + script + "EOF\n");
  std::filesystem::remove(pattern);

  // The path is compared as hex digits of its UTF-8 bytes, so the printed line stays ASCII
  // whatever encoding Python's output has. The é, for one, becomes c3a9.
  std::string pathHex;
  for (unsigned char c : std::string("/patches/Arp é.txt")) {
    static const char* digits = "0123456789abcdef";
    pathHex += digits[c >> 4];
    pathHex += digits[c & 15];
  }
  EXPECT_EQ(printed, pathHex + " 1 -7 5 010203fa00 True\n");
}

TEST(VantorVMState, EachVersionReadsItsOwnFieldsAndNoOther) {
  const unsigned char payload[] = {9, 8, 7};
  // What one version should make of the bytes: read tells whether it is accepted at all, and
  // number and byteCount are checked only then.
  struct Case {
    std::uint16_t version;
    Bytes bytes;
    bool read;
    std::int32_t number;
    unsigned int byteCount;
  };
  // Flag 3 sets bits 0 and 1, so the tests below also see that a second set bit does no harm.
  Bytes current = PathAndFlag("a.txt", 3);
  Put<std::int32_t>(current, 42);
  Put<std::uint32_t>(current, 3);
  current.insert(current.end(), payload, payload + 3);
  Bytes withoutNumber = PathAndFlag("a.txt", 3);
  Put<std::uint32_t>(withoutNumber, 3);
  withoutNumber.insert(withoutNumber.end(), payload, payload + 3);
  const Bytes pathOnly = PathAndFlag("a.txt", 3);

  // 0xFFF7 carries path, flag, number and bytes, 0xFFF8 leaves the number out, and 0xFFF9 to
  // 0xFFFC stop after the flag. The neighbours on both sides, 0xFFF6 and 0xFFFD, must be refused
  // although their bytes would parse as the current layout.
  const std::vector<Case> cases = {
      {0xFFF7, current, true, 42, 3},
      {0xFFF8, withoutNumber, true, 0, 3},
      {0xFFF9, pathOnly, true, 0, 0},
      {0xFFFA, pathOnly, true, 0, 0},
      {0xFFFB, pathOnly, true, 0, 0},
      {0xFFFC, pathOnly, true, 0, 0},
      // Path-only versions ignore what follows the flag: the old writer's block may hold more.
      {0xFFFA, current, true, 0, 0},
      {0xFFF6, current, false, 0, 0},
      {0xFFFD, current, false, 0, 0},
      {0x0001, current, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    VantorVMState state;
    // A value set beforehand tells a state left alone from one that was cleared.
    state.program = Wide("before");
    Vantor::Data::Decoder decoder(c.bytes.data(), c.bytes.data() + c.bytes.size());
    EXPECT_EQ(state.Decode(c.version, decoder), c.read);
    EXPECT_EQ(VantorVMState::IsReadable(c.version), c.read);
    if (!c.read) {
      EXPECT_EQ(Narrow(state.program), "before") << "an unknown version changes nothing";
      continue;
    }
    EXPECT_EQ(Narrow(state.program), "a.txt");
    EXPECT_TRUE(state.enabled) << "bit 0 of the flag byte";
    EXPECT_EQ(state.number, c.number);
    ASSERT_EQ(state.bytes.GetSize(), c.byteCount);
    // Index 2 exists only where the three payload bytes were read; the last of them is 7.
    if (c.byteCount) {
      EXPECT_EQ(state.bytes[2], 7);
    }
  }
}

TEST(VantorVMState, OnlyBitZeroOfTheFlagCounts) {
  // 0xFE sets every bit but the lowest and must read as disabled, while 0xFF must read as enabled.
  // The empty path keeps the input down to three bytes: a zero length and the flag.
  for (unsigned char flag : {0x00, 0x01, 0xFE, 0xFF}) {
    const Bytes bytes = PathAndFlag("", flag);
    VantorVMState state;
    Vantor::Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(state.Decode(0xFFFC, decoder));
    EXPECT_EQ(state.enabled, (flag & 1) != 0) << int(flag);
  }
}

TEST(VantorVMState, AStateCutShortOrCountingPastItsEndIsNotReadAndReadsNothingOutside) {
  VantorVMState written;
  const unsigned char stored[] = {5, 6};
  written.program = Wide("p.txt");
  written.enabled = true;
  written.number = 3;
  written.bytes = {stored, 2};
  // For this state the layout takes 2 + 10 + 1 + 4 + 4 + 2 = 23 bytes, so the loop tries the sizes
  // 0 to 22.
  const Bytes whole = Encoded(written);
  // Every cut of the current layout, each in a buffer of exactly its size (AddressSanitizer sees a read past it).
  for (std::size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    // The smallest cut still gets a buffer of one byte, but the decoder is told that it holds
    // none.
    const std::unique_ptr<unsigned char[]> cut(new unsigned char[size ? size : 1]);
    std::copy(whole.begin(), whole.begin() + static_cast<long>(size), cut.get());
    VantorVMState state;
    Vantor::Data::Decoder decoder(cut.get(), cut.get() + size);
    EXPECT_FALSE(state.Decode(VantorVMState::kVersion, decoder));
    // From 12 bytes on the cut holds the complete path, yet the state must stay empty: a decode
    // that fails later may not leave the fields it had already read.
    EXPECT_TRUE(state.program.Empty());
    EXPECT_EQ(state.bytes.GetSize(), 0u);
  }
  // The number is followed by a count of 0xFFFFFFF0 with no data behind it. The decode has to fail
  // on what is really left, before it takes or reserves that many bytes.
  Bytes lying = PathAndFlag("p", 1);
  Put<std::int32_t>(lying, 0);
  Put<std::uint32_t>(lying, 0xFFFFFFF0u);
  VantorVMState state;
  Vantor::Data::Decoder decoder(lying.data(), lying.data() + lying.size());
  EXPECT_FALSE(state.Decode(VantorVMState::kVersion, decoder)) << "a byte count past the end";
  VantorVMState again;
  Vantor::Data::Decoder whole_decoder(whole.data(), whole.data() + whole.size());
  ASSERT_TRUE(again.Decode(VantorVMState::kVersion, whole_decoder));
  EXPECT_TRUE(whole_decoder.AtEnd());
  EXPECT_EQ(Encoded(again), whole) << "what is read writes as it was read";
}

TEST(VantorVMState, WithoutAStoreHandlerTheNumberIsZeroAndTheArrayEmpty) {
  VantorVMState state;
  state.program = Wide("x");
  // Number and count are written even when both are zero, so the layout keeps its shape: 2 + 2 + 1
  // + 4 + 4 = 13 bytes for a path of one character.
  Bytes expected = PathAndFlag("x", 0);
  Put<std::int32_t>(expected, 0);
  Put<std::uint32_t>(expected, 0);
  EXPECT_EQ(Encoded(state), expected);
}

/// A folder on disk with a program in it and one in a folder beside it.
class AllowedFolders : public ::testing::Test {
 protected:
  // mkdtemp puts the real name into the pattern, so root is taken from it afterwards. The folders
  // are made before the files, because a stream does not create missing ones.
  AllowedFolders() {
    char pattern[] = "/tmp/kerf-vantorvm-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/allowed/sub");
    std::filesystem::create_directories(root + "/other");
    std::filesystem::create_directories(root + "/allowed2");
    for (const char* name : {"/allowed/main.txt", "/allowed/sub/deep.txt", "/other/evil.txt", "/allowed2/second.txt"})
      std::ofstream(root + name) << "void OnInitalise() {}\n";
    // Links inside the allowed folder: out of it, and within it; and one to it.
    std::filesystem::create_symlink(root + "/other/evil.txt", root + "/allowed/escape.txt");
    std::filesystem::create_directory_symlink(root + "/other", root + "/allowed/outside");
    std::filesystem::create_symlink(root + "/allowed/main.txt", root + "/allowed/sub/again.txt");
    std::filesystem::create_directory_symlink(root + "/allowed", root + "/allowed-link");
  }
  // The error_code form does not throw, which a destructor must not do. remove_all deletes the
  // links themselves and does not follow them.
  ~AllowedFolders() override {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // Turns the refusal, an empty wide path, into an empty string, so the table can hold both
  // outcomes in one field.
  std::string Resolve(const std::string& path, const std::vector<std::string>& folders) const {
    Vantor::Array<WString> wide;
    for (const std::string& folder : folders) wide.Append(Wide(folder));
    return Narrow(ResolveAllowedProgram(Wide(path).GetView(), wide.GetView()));
  }

  std::string root;
};

TEST_F(AllowedFolders, AProgramLoadsOnlyInsideAFolderTheHostAllows) {
  // One folder is given without a closing slash and the other with one; both spellings have to
  // allow what lies inside.
  const std::string allowed = root + "/allowed";
  const std::string second = root + "/allowed2/";
  struct Case {
    std::string path;
    std::vector<std::string> folders;
    std::string loaded;
  };
  // An accepted path is expected in its final form, with "." and ".." worked out and links
  // followed: allowed/sub/again.txt comes back as allowed/main.txt. The check has to judge that
  // final path, since the spelling alone can begin with the allowed folder and still lead
  // elsewhere.
  const std::vector<Case> cases = {
      {root + "/allowed/main.txt", {allowed}, root + "/allowed/main.txt"},
      {root + "/allowed/sub/../main.txt", {allowed}, root + "/allowed/main.txt"},
      {root + "/allowed/./sub//deep.txt", {allowed}, root + "/allowed/sub/deep.txt"},
      {root + "/other/evil.txt", {allowed}, ""},
      // ".." climbing out of the folder after its name.
      {root + "/allowed/../other/evil.txt", {allowed}, ""},
      {root + "/allowed/sub/../../other/evil.txt", {allowed}, ""},
      // A folder whose name the allowed one begins with is not inside it.
      {root + "/allowed2/second.txt", {allowed}, ""},
      {root + "/allowed2/second.txt", {allowed, second}, root + "/allowed2/second.txt"},
      // A folder given with ".." of its own counts where it leads.
      {root + "/allowed2/second.txt", {root + "/allowed/../allowed2"}, root + "/allowed2/second.txt"},
      {root + "/allowed", {allowed}, ""},
      {root + "/allowed/", {allowed}, ""},
      {root + "/allowed/sub/", {allowed}, ""},
      {"/../../" + root + "/other/evil.txt", {allowed}, ""},
      // No folder given (the null host): nothing loads.
      {root + "/allowed/main.txt", {}, ""},
      // Relative: inside the first folder that holds the file, never out.
      {"main.txt", {allowed}, root + "/allowed/main.txt"},
      {"sub/deep.txt", {allowed}, root + "/allowed/sub/deep.txt"},
      {"second.txt", {allowed, second}, root + "/allowed2/second.txt"},
      {"../other/evil.txt", {allowed}, ""},
      {"sub/../../other/evil.txt", {allowed}, ""},
      {"missing.txt", {allowed}, ""},
      {"", {allowed}, ""},
      // A relative folder depends on the working folder: it allows nothing.
      {"main.txt", {"allowed"}, ""},
      {"allowed/main.txt", {"allowed"}, ""},
      // A symbolic link is taken for what it leads to: one out of the folder
      // used to let a session's program run from anywhere.
      {root + "/allowed/escape.txt", {allowed}, ""},
      {root + "/allowed/outside/evil.txt", {allowed}, ""},
      {"escape.txt", {allowed}, ""},
      {"outside/evil.txt", {allowed}, ""},
      {root + "/allowed/sub/again.txt", {allowed}, root + "/allowed/main.txt"},
      {"sub/again.txt", {allowed}, root + "/allowed/main.txt"},
      {root + "/allowed-link/main.txt", {allowed}, root + "/allowed/main.txt"},
      {root + "/allowed/main.txt", {root + "/allowed-link"}, root + "/allowed/main.txt"},
      {root + "/allowed-link/escape.txt", {root + "/allowed-link"}, ""},
      {root + "/allowed/missing.txt", {allowed}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Resolve(c.path, c.folders), c.loaded);
  }
}

}  // namespace

/*
 * Checks the volume listing from two sides: the live list that Volumes hands out on the machine
 * running the test, and ParseMountTable fed with mount tables spelled out here. What the machine
 * has mounted cannot be known beforehand, so the live test holds only to rules such as the slashes
 * at both ends of a path, while exact results are compared on the written tables. Text turns paths
 * and names into std::wstring so that they can be compared and printed.
 */
#include "framework/system/Volumes.h"

#include "framework/system/linux/Mounts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Vantor::System {
namespace {

std::wstring Text(const WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

TEST(Volumes, ListIncludesTheRootWithItsFolderSlashAndAFalseFlag) {
  Reference<Volumes> volumes = Volumes::Create();
  ASSERT_NE(volumes.Get(), Vantor::Detail::NullInstance<Volumes>::instance);
  bool flag = true;
  WString path;
  WString name;
  bool sawRoot = false;
  while (volumes->GetNext(flag, path, name)) {
    SCOPED_TRACE(Text(path));
    EXPECT_FALSE(flag);
    ASSERT_FALSE(path.Empty());
    EXPECT_EQ(path[0], L'/');
    EXPECT_EQ(path.GetLast(), L'/');
    EXPECT_FALSE(name.Empty());
    if (Text(path) == L"/") sawRoot = true;
    // The flag is an output of GetNext. Setting it back to true makes a later call that leaves it
    // unwritten fail the check at the top of the loop.
    flag = true;
  }
  EXPECT_TRUE(sawRoot);
}

TEST(Volumes, NullListingLeavesItsOutputsAlone) {
  // The outputs start with values unlike their defaults, so that even a reset to false or to an
  // empty string would show.
  Volumes& volumes = *Vantor::Detail::NullInstance<Volumes>::instance;
  bool flag = true;
  WString path(L"path");
  WString name(L"name");
  EXPECT_FALSE(volumes.GetNext(flag, path, name));
  EXPECT_TRUE(flag);
  EXPECT_EQ(Text(path), L"path");
  EXPECT_EQ(Text(name), L"name");
}

TEST(MountTable, KeepsStorageDecodesEscapesAndDropsTheSystemsOwnMounts) {
  // The doubled backslashes reach the parser as the octal escapes of the mount table: \040 is a
  // space, \011 a tab and \134 a backslash. The last line ends without a newline and still has to
  // count.
  const char table[] =
      "/dev/vda / ext4 rw,relatime 0 0\n"
      "proc /proc proc rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sdb1 /run/media/ada/SAMPLE\\040DISK vfat rw 0 0\n"
      "/dev/sdc1 /mnt/tab\\011and\\134slash ext4 rw 0 0\n"
      "/dev/sdd1 /home/ada/.local/mount ext4 rw 0 0\n"
      "/dev/loop0 /snap/core/1 squashfs ro 0 0\n"
      "cgroup2 /mnt/cgroup cgroup2 rw 0 0\n"
      "/dev/sde1 /media/k\xc3\xa9 ext4 rw 0 0\n"
      "/dev/sde2 /media/k\xc3\xa9/ ext4 rw 0 0\n"
      "broken line\n"
      "\n"
      "/dev/vdb /data ext4 rw 0 0";
  // The two /media entries differ only in the closing slash, which every listed path gets, so they
  // come out as one. /run itself is dropped while the disk below /run/media stays.
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"/", L"/"},
      {L"/run/media/ada/SAMPLE DISK/", L"SAMPLE DISK"},
      {L"/mnt/tab\tand\\slash/", L"tab\tand\\slash"},
      {L"/media/k\u00e9/", L"k\u00e9"},
      {L"/data/", L"data"},
  };
  std::vector<std::pair<std::wstring, std::wstring>> parsed;
  for (const Linux::MountedVolume& volume : Linux::ParseMountTable(CStringView(table)))
    parsed.emplace_back(Text(volume.path), Text(volume.name));
  EXPECT_EQ(parsed, expected);
}

// A chroot's root is no mount point, and a root without /proc has no table:
// the root used to be missing from the list, and every path with it.
TEST(MountTable, ListsTheRootFirstWhereTheTableDoesNot) {
  // The last case has the root on its second line, and there it stays: it is put in front only
  // when the table lacks it.
  const struct {
    const char* table;
    std::vector<std::pair<std::wstring, std::wstring>> expected;
  } cases[] = {
      {"", {{L"/", L"/"}}},
      {"proc /proc proc rw 0 0\n", {{L"/", L"/"}}},
      {"/dev/vdb /data ext4 rw 0 0\n/dev/vdc /srv/loops ext4 rw 0 0\n",
       {{L"/", L"/"}, {L"/data/", L"data"}, {L"/srv/loops/", L"loops"}}},
      {"/dev/vdb /data ext4 rw 0 0\noverlay / overlay rw 0 0\n", {{L"/data/", L"data"}, {L"/", L"/"}}},
  };
  for (const auto& test : cases) {
    std::vector<std::pair<std::wstring, std::wstring>> parsed;
    for (const Linux::MountedVolume& volume : Linux::ParseMountTable(CStringView(test.table)))
      parsed.emplace_back(Text(volume.path), Text(volume.name));
    EXPECT_EQ(parsed, test.expected) << test.table;
  }
}

}  // namespace
}  // namespace Vantor::System

#pragma once

#include "framework/gui/render/tests/CommandOutput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Plexa::Testing {

/// The recent list of the engine class keyed className in the settings file
/// prefs, one path a line, as Python's struct module reads the binary
/// property-set encoding; the script goes into folder.
inline std::string ReadRecentWithPython(const std::string& prefs, const std::string& className,
                                        const std::string& folder) {
  const std::string script = folder + "/read-recent.py";
  std::ofstream(script) << R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
def level(at):
    magic, = struct.unpack_from('<I', data, at); at += 4
    assert magic == 0x2B9008EC
    children = {}
    count, = struct.unpack_from('<H', data, at); at += 2
    for _ in range(count):
        key, = struct.unpack_from('<I', data, at)
        children[key], at = level(at + 4)
    blobs = {}
    count, = struct.unpack_from('<H', data, at); at += 2
    for _ in range(count):
        key, length = struct.unpack_from('<II', data, at); at += 8
        blobs[key] = data[at:at + length]; at += length
    return (children, blobs), at
def djb2(name):
    h = 5381
    for c in name.encode(): h = (h * 33 + c) & 0xFFFFFFFF
    return h
(children, _), _ = level(0)
lists = children[djb2('Editor/Recent')][1]
blob = lists[djb2(sys.argv[2])]
count, = struct.unpack_from('<I', blob, 0); at = 4
for _ in range(count):
    length, = struct.unpack_from('<H', blob, at); at += 2
    print(blob[at:at + 2 * length].decode('utf-16-le')); at += 2 * length
assert at == len(blob)
)";
  int status = 0;
  const std::string out = Vantor::GLX::Testing::CommandOutput(
      "python3 '" + script + "' '" + prefs + "' '" + className + "'", &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

}  // namespace Plexa::Testing

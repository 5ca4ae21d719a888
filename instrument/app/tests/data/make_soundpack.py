#!/usr/bin/env python3
"""Writes a sound pack for the tests, independently of the product's own code.

A sound pack is a legacy container file (table version 1) of named
partitions: "<MetaInfo>" (the legacy registry with spare words), "<Index>"
(the folder tree) and one partition per content file, named by its path in
the pack. All numbers are little-endian.

Usage: make_soundpack.py OUTPUT DESCRIPTION.json

The description:
  "meta":   [[key, kind, value], ...]   kind "wide" (legacy wide string),
            "u32" (one 32-bit value), "u32s" (a list of them), "hex" (raw bytes)
  "index":  {"name": ..., "folders": [...], "files": [...]}, each folder the
            same kind of object; or "index_hex": raw partition bytes
  "files":  {"path in the pack": "file:PATH" | "text:TEXT" | "hex:HEX"}
  "omit":   partition names to leave out ("<MetaInfo>", "<Index>")
"""

import json
import struct
import sys

HEADER_SIZE = 32
TABLE_CAPACITY = 1024


def legacy_wide(text):
    """32-bit count of UTF-16 units, the units, one zero unit."""
    units = text.encode("utf-16-le")
    return struct.pack("<I", len(units) // 2) + units + b"\0\0"


def meta_value(kind, value):
    if kind == "wide":
        return legacy_wide(value)
    if kind == "u32":
        return struct.pack("<I", value)
    if kind == "u32s":
        return b"".join(struct.pack("<I", v) for v in value)
    if kind == "hex":
        return bytes.fromhex(value)
    raise ValueError("unknown kind " + kind)


def registry(entries):
    """16-bit count; per entry key, a spare word, length, the value bytes."""
    out = struct.pack("<H", len(entries))
    for key, kind, value in entries:
        data = meta_value(kind, value)
        out += struct.pack("<III", key, 0, len(data)) + data
    return out


def folder_record(folder):
    """Name, content length, then folder count, folder records, file count, file names."""
    content = struct.pack("<I", len(folder.get("folders", [])))
    for child in folder.get("folders", []):
        content += folder_record(child)
    content += struct.pack("<I", len(folder.get("files", [])))
    for name in folder.get("files", []):
        content += legacy_wide(name)
    return legacy_wide(folder["name"]) + struct.pack("<I", len(content)) + content


def file_content(source):
    kind, _, rest = source.partition(":")
    if kind == "file":
        with open(rest, "rb") as handle:
            return handle.read()
    if kind == "text":
        return rest.encode("utf-8")
    if kind == "hex":
        return bytes.fromhex(rest)
    raise ValueError("unknown source " + source)


def container(partitions):
    """The container: header, the table at offset 32, the partitions' data after the table's room."""
    # Names in code-unit order: big-endian UTF-16 compares unit by unit.
    ordered = sorted(partitions, key=lambda p: p[0].encode("utf-16-be"))
    entries_size = 4 + sum(len(legacy_wide(name)) + 16 for name, _, _ in ordered) + 4
    capacity = max(TABLE_CAPACITY, entries_size)
    offset = HEADER_SIZE + capacity
    table = struct.pack("<I", len(ordered))
    data = b""
    for name, content, visible in ordered:
        table += legacy_wide(name) + struct.pack("<IIII", offset + len(data), len(content), len(content), visible)
        data += content
    table += struct.pack("<I", 0)  # no free blocks
    header = b"Monolith" + struct.pack("<IIIIII", 1, 0, HEADER_SIZE, capacity, len(table), 0)
    return header + table + b"\0" * (capacity - len(table)) + data


def main():
    output, description = sys.argv[1], sys.argv[2]
    with open(description, encoding="utf-8") as handle:
        spec = json.load(handle)
    omit = set(spec.get("omit", []))
    partitions = []
    if "<MetaInfo>" not in omit:
        partitions.append(("<MetaInfo>", registry(spec.get("meta", [])), 0))
    if "<Index>" not in omit:
        if "index_hex" in spec:
            index = bytes.fromhex(spec["index_hex"])
        else:
            index = folder_record(spec["index"]) if "index" in spec else b""
        partitions.append(("<Index>", index, 0))
    for path, source in spec.get("files", {}).items():
        partitions.append((path, file_content(source), 1))
    with open(output, "wb") as handle:
        handle.write(container(partitions))


if __name__ == "__main__":
    main()

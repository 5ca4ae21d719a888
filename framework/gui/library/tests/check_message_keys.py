#!/usr/bin/env python3
"""Checks every key of MessageKeys.h against djb2 of the name it stands for.

Property constants kDragSource stand for "drag-source" (lower case, words
joined by '-'); message ids kMouseDown for "MouseDown"; kNull for the empty name.
"""
import re
import sys


def djb2(name: str) -> int:
    value = 5381
    for byte in name.encode("utf-8"):
        signed = byte - 256 if byte > 127 else byte
        value = (value * 33 + signed) & 0xFFFFFFFF
    return value


def property_name(constant: str) -> str:
    return re.sub(r"(?<!^)([A-Z])", r"-\1", constant).lower()


def main(path: str) -> int:
    text = open(path, encoding="utf-8").read()
    failures = 0
    count = 0
    for space, body in re.findall(r"namespace (\w+) \{(.*?)\}  // namespace", text, re.S):
        for constant, value in re.findall(r"constexpr Key32 k(\w+)\{0x([0-9A-Fa-f]+)u\}", body):
            if constant == "Null":
                name = ""
            elif space == "Property":
                name = property_name(constant)
            else:
                name = constant
            count += 1
            if djb2(name) != int(value, 16):
                print(f"{space}::k{constant}: 0x{value} is not djb2(\"{name}\") = 0x{djb2(name):08X}")
                failures += 1
    if count < 30:
        print(f"only {count} keys found in {path}")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

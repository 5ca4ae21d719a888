#!/usr/bin/python3
"""Prints the 32-bit djb2 key of each argument, one hexadecimal key a line.

Usage: key_hash.py NAME...

h = 5381; h = h * 33 + byte, modulo 2^32, over the name's bytes: the key
the framework gives a name.
"""

import sys

for name in sys.argv[1:]:
    key = 5381
    for byte in name.encode():
        key = (key * 33 + byte) & 0xFFFFFFFF
    print(f"{key:08X}")

#!/usr/bin/env python3
# The chained SHA-1 of a file: from 20 zero bytes, digest = SHA-1(digest + block)
# over blocks of 4 MiB, printed in hexadecimal.
import hashlib
import sys

digest = bytes(20)
with open(sys.argv[1], 'rb') as source:
    while True:
        block = source.read(4 << 20)
        if not block:
            break
        digest = hashlib.sha1(digest + block).digest()
print(digest.hex())

#!/usr/bin/env python3
# Checks a compiled cache against the repository's log, from the server's SQLite file:
#   cache_check.py DATABASE NAMESPACE REPOSITORY_KEY
# The cache is an LZO1X frame (32-bit uncompressed size, then the block); it must decompress
# to the latest revision (32-bit) followed by every stored log in revision order.
import sqlite3
import struct
import sys

import lzo

database, space, repository = sys.argv[1], sys.argv[2], int(sys.argv[3])
connection = sqlite3.connect(database)
row = connection.execute('SELECT revision, cache FROM caches WHERE space = ? AND repository = ?',
                         (space, repository)).fetchone()
if row is None:
    print('no cache')
    sys.exit(0)
revision, frame = row
(size,) = struct.unpack_from('<I', frame, 0)
unpacked = lzo.decompress(frame[4:], False, size)
logs = connection.execute('SELECT revision, log FROM events WHERE space = ? AND repository = ? ORDER BY revision',
                          (space, repository)).fetchall()
expected = struct.pack('<I', logs[-1][0]) + b''.join(log for _, log in logs)
print('revision %d, %d bytes, %s' % (revision, len(unpacked), 'equal' if unpacked == expected else 'different'))

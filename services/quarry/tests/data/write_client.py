#!/usr/bin/env python3
# Posts one hand-made Write, signed in as nobody, written from the wire layouts alone:
#   write_client.py HOST CERTIFICATE NAMESPACE REPOSITORY_KEY
# The batch adds one record of one field; prints each reply chunk.
import http.client
import ssl
import struct
import sys

WEB_API, REQUEST = 0xDA2A5A9D, 0x9FBED0EE
API_HEADER, MARKER, WRITE = 0x6795D056, 0x2944A186, 0x0E65A530
LOG, ERROR = 0x0B8804E7, 0x0D2011CF

host, certificate, space, repository = sys.argv[1:5]


def text(value):
    return struct.pack('<H', len(value)) + value


def chunk(key, content):
    return struct.pack('<II', key, len(content)) + content


field = struct.pack('<II', 0x881F19A6, 5) + b'forge'
payload = struct.pack('<I', int(repository)) + bytes([0, 1]) + field
header = b'02.2' + text(space.encode()) + text(b'')
chunks = [chunk(API_HEADER, header), chunk(MARKER, struct.pack('<I', 1)), chunk(WRITE, payload)]
body = struct.pack('<IIIIH', WEB_API, 0, REQUEST, 0, 0) + struct.pack('<I', len(chunks)) + b''.join(chunks)

connection = http.client.HTTPSConnection(host, context=ssl.create_default_context(cafile=certificate))
connection.request('POST', '/quarry/api.php', body)
reply = connection.getresponse().read()
_, _, count = struct.unpack_from('<III', reply, 0)
at = 12
for _ in range(count):
    key, length = struct.unpack_from('<II', reply, at)
    content = reply[at + 8:at + 8 + length]
    at += 8 + length
    if key == ERROR:
        (size,) = struct.unpack_from('<H', content, 4)
        print('error %s' % content[6:6 + size].decode())
    elif key == WRITE:
        print('write answered')
    elif key == MARKER:
        print('marker %d' % struct.unpack('<I', content)[0])

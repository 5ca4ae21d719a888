#!/usr/bin/env python3
# A client of the record store server written from the wire layouts alone:
#   batch_client.py HOST CERTIFICATE NAMESPACE CHUNK_PATH CHUNK_OUT
# posts one hand-made batch (a listing request) and prints each reply chunk,
# then GETs the chunk at chunks/CHUNK_PATH (its namespace first) into CHUNK_OUT.
import http.client
import ssl
import struct
import sys

WEB_API, REQUEST = 0xDA2A5A9D, 0x9FBED0EE
API_HEADER, MARKER, LIST = 0x6795D056, 0x2944A186, 0x965C7BED
LOG, ERROR = 0x0B8804E7, 0x0D2011CF

host, certificate, space, chunk_path, chunk_out = sys.argv[1:6]
context = ssl.create_default_context(cafile=certificate)


def text(value):
    return struct.pack('<H', len(value)) + value


def chunk(key, content):
    return struct.pack('<II', key, len(content)) + content


header = b'02.2' + text(space.encode()) + text(b'')
assert header[:4] == bytes([0x30, 0x32, 0x2E, 0x32])
chunks = [chunk(API_HEADER, header), chunk(MARKER, struct.pack('<I', 1)), chunk(LIST, struct.pack('<I', 0))]
body = struct.pack('<IIIIH', WEB_API, 0, REQUEST, 0, 0) + struct.pack('<I', len(chunks)) + b''.join(chunks)

connection = http.client.HTTPSConnection(host, context=context)
connection.request('POST', '/quarry/api.php', body)
reply = connection.getresponse().read()
magic, result, count = struct.unpack_from('<III', reply, 0)
print('reply %08x result %d chunks %d' % (magic, result, count))
at = 12
for _ in range(count):
    key, length = struct.unpack_from('<II', reply, at)
    content = reply[at + 8:at + 8 + length]
    at += 8 + length
    if key == MARKER:
        print('marker %d' % struct.unpack('<I', content)[0])
    elif key == LOG:
        (size,) = struct.unpack_from('<H', content, 1)
        print('log %d %s' % (content[0], content[3:3 + size].decode()))
    elif key == LIST:
        entry = 0
        while entry + 8 <= len(content):
            repository, size = struct.unpack_from('<II', content, entry)
            print('repository %08x %d bytes' % (repository, size))
            entry += 8 + size
    else:
        print('chunk %08x %d bytes' % (key, length))
print('end %d of %d' % (at, len(reply)))

connection = http.client.HTTPSConnection(host, context=context)
connection.request('GET', '/chunks/' + chunk_path)
response = connection.getresponse()
with open(chunk_out, 'wb') as out:
    out.write(response.read())
print('get %d' % response.status)

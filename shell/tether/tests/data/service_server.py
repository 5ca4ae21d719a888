#!/usr/bin/env python3
# The service client tests' web service: binds a free port on 127.0.0.1 and
# writes the port number to the file named by the first argument; with a
# certificate and key file after it, it speaks TLS. Every POST body is kept in
# that file's folder as body-1, body-2 ... in the order they arrive.
#
# POST /api/<case> answers a web-API reply built from the layouts
#   request: magic, version, kind, reserved (4 each), token length (2), token,
#            chunk count (4), chunks of key (4), length (4) and bytes
#   reply:   magic, result, chunk count (4 each), chunks as above
# GET and HEAD of the other paths serve the transfer cases.
import http.server
import os
import struct
import sys
import threading
import time

# The start-up every test server shares lies beside the platform layer's tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../../framework/system/tests/data'))
import local_server  # noqa: E402

WEB_API = 0xDA2A5A9D
INVALID_SIGN_IN = 0xC92E7F25
ERROR = 0x0D2011CF
SIGN_IN = 0x0D9CE89E
NEW_ACCOUNT = 0x9CE19406
CUSTOM = 0xACAEE5A0

# The user id 42, then a token body the log tests look for.
TOKEN = struct.pack('<I', 42) + b'token-body-5f3a9c'

folder = os.path.dirname(os.path.abspath(sys.argv[1]))
body_count = 0
body_lock = threading.Lock()


def pattern(size):
    return bytes((i * 7 + 3) % 256 for i in range(size))


def chunk(key, content):
    return struct.pack('<II', key, len(content)) + content


def reply(result, chunks):
    return struct.pack('<III', WEB_API, result, len(chunks)) + b''.join(chunk(k, c) for k, c in chunks)


def texts(*items):
    return b''.join(struct.pack('<H', len(t)) + t for t in (i.encode() for i in items))


def request_chunks(body):
    """The chunks of a request body, as (key, content) pairs."""
    (token_length,) = struct.unpack_from('<H', body, 16)
    at = 18 + token_length
    (count,) = struct.unpack_from('<I', body, at)
    at += 4
    chunks = []
    for _ in range(count):
        key, length = struct.unpack_from('<II', body, at)
        chunks.append((key, body[at + 8:at + 8 + length]))
        at += 8 + length
    return chunks


def serve(body):
    """What the service answers: by the first request chunk's key."""
    chunks = request_chunks(body)
    key, content = chunks[0] if chunks else (0, b'')
    if key == SIGN_IN:
        return reply(0, [(0, TOKEN)])
    if key == NEW_ACCOUNT:
        return reply(0, [(NEW_ACCOUNT, texts('Welcome', 'Check your mail'))])
    if key == CUSTOM:
        # The record after the token body and the command key, sent back.
        (body_length,) = struct.unpack_from('<I', content, 0)
        return reply(0, [(CUSTOM, content[4 + body_length + 4:])])
    return reply(0, [])


CASES = {
    'empty': lambda body: reply(0, []),
    'two': lambda body: reply(0, [(1, b'first'), (2, b'second!')]),
    'error': lambda body: reply(0, [(ERROR, texts('Wrong password', 'Try again'))]),
    'expired': lambda body: reply(INVALID_SIGN_IN, []),
    'refused': lambda body: reply(1, []),
    'short': lambda body: struct.pack('<I', WEB_API)[:3],
    'foreign': lambda body: struct.pack('<III', 0x12345678, 0, 0),
    'header8': lambda body: struct.pack('<II', WEB_API, 0),
    # Two chunks announced; the second claims 100 bytes and has 10.
    'overrun': lambda body: struct.pack('<III', WEB_API, 0, 2) + chunk(1, b'ok') + struct.pack('<II', 2, 100) +
    b'0123456789',
    'shorttoken': lambda body: reply(0, [(0, b'\x2a\x00')]),
    'longtoken': lambda body: reply(0, [(0, TOKEN + b'x' * 70000)]),
    'cuttext': lambda body: reply(0, [(ERROR, texts('Complete') + struct.pack('<H', 50) + b'abc')]),
    'badrecord': lambda body: reply(0, [(CUSTOM, b'not a record')]),
    'service': serve,
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *arguments):
        pass

    def send(self, status, body=b'', headers=(('Content-Length', None),)):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, str(len(body)) if value is None else value)
        self.end_headers()
        if self.command != 'HEAD':
            self.wfile.write(body)

    def record(self, body):
        global body_count
        with body_lock:
            body_count += 1
            name = os.path.join(folder, 'body-%d' % body_count)
        with open(name + '.part', 'wb') as out:
            out.write(body)
        os.rename(name + '.part', name)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        self.record(body)
        case = self.path[len('/api/'):] if self.path.startswith('/api/') else ''
        if case == 'silent':
            time.sleep(60)
        elif case in CASES:
            self.send(200, CASES[case](body))
        elif self.path == '/echo':
            self.send(200, body)
        else:
            self.send(404)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        if self.path == '/length':
            self.send(200, pattern(5000))
        elif self.path == '/lower':
            self.send(200, pattern(5000), [('content-length', None)])
        elif self.path == '/range':
            self.send(206, pattern(4096), [('Content-Range', 'bytes 4096-8191/8192'), ('Content-Length', None)])
        elif self.path == '/range-after-length':
            self.send(206, pattern(4096), [('Content-Length', None), ('Content-Range', 'bytes 4096-8191/8192')])
        elif self.path == '/lower-range':
            self.send(206, pattern(10), [('content-range', 'bytes 10-19/20'), ('Content-Length', None)])
        elif self.path == '/star':
            self.send(206, pattern(100), [('Content-Range', 'bytes 0-99/*'), ('Content-Length', None)])
        elif self.path == '/unsatisfiable':
            self.send(416, b'', [('Content-Range', 'bytes */8192'), ('Content-Length', None)])
        elif self.path == '/echo-range':
            self.send(200, self.headers.get('Range', 'none').encode(),
                      [('X-Custom', 'Value'), ('Content-Length', None)])
        elif self.path == '/long':
            self.send_response(200)
            self.send_header('Content-Length', '40000')
            self.end_headers()
            for at in range(0, 40000, 4000):
                self.wfile.write(pattern(40000)[at:at + 4000])
                self.wfile.flush()
                time.sleep(0.01)
        else:
            self.send(404)


local_server.serve(Handler)

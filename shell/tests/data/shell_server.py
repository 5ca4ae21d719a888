#!/usr/bin/env python3
# The shell tests' server: the web service of the analytics tests and the
# download locations of the download manager's tests, on 127.0.0.1 (TLS when
# given a certificate). Every POST body is kept in the port file's folder as
# body-1, body-2 ... in the order they arrive; every GET is logged there, one
# line "<path> <Range header or ->" per request, in requests.log, and the
# largest number of GET bodies in flight at once is kept in max-transfers.
#
# POST /api/<case>: a web-API reply (layouts in shell/tether/HttpRequest.h):
#   sign-in      the token of user 42
#   custom call  confirm: the record {status: 01}; refuse: {status: 00}
# GET and HEAD (the resource is bytes (i * 7 + 3) % 256):
#   /file/<size>/<ms per 8 KiB>/<name>   with ranged requests (206)
#   /cut/<size>/<bytes sent>/<name>      announces size, closes after the bytes
#   /plain/<size>/<name>                 no Content-Length and no range
import os
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../framework/system/tests/data'))
import local_server  # noqa: E402
import http.server  # noqa: E402

WEB_API = 0xDA2A5A9D
SIGN_IN = 0x0D9CE89E
CUSTOM = 0xACAEE5A0
PROPERTY_SET = 0x2B9008EC
BLOCK = 8192

TOKEN = struct.pack('<I', 42) + b'analytics-token'

folder = os.path.dirname(os.path.abspath(sys.argv[1]))
lock = threading.Lock()
state = {'bodies': 0, 'transfers': 0, 'max': 0}


def djb2(name):
    value = 5381
    for byte in name.encode():
        value = (value * 33 + byte) & 0xFFFFFFFF
    return value


def pattern(size):
    return bytes((i * 7 + 3) % 256 for i in range(size))


def record(blobs):
    """A binary property set of byte blobs, keys ascending."""
    items = sorted((djb2(name), value) for name, value in blobs.items())
    return struct.pack('<IHH', PROPERTY_SET, 0, len(items)) + b''.join(
        struct.pack('<II', key, len(value)) + value for key, value in items)


def reply(chunks):
    return struct.pack('<III', WEB_API, 0, len(chunks)) + b''.join(
        struct.pack('<II', key, len(content)) + content for key, content in chunks)


def first_chunk_key(body):
    (token_length,) = struct.unpack_from('<H', body, 16)
    at = 18 + token_length
    (count,) = struct.unpack_from('<I', body, at)
    return struct.unpack_from('<I', body, at + 4)[0] if count else 0


def write_whole(name, data):
    with open(name + '.part', 'wb') as out:
        out.write(data)
    os.rename(name + '.part', name)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *arguments):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        with lock:
            state['bodies'] += 1
            write_whole(os.path.join(folder, 'body-%d' % state['bodies']), body)
        case = self.path[len('/api/'):]
        key = first_chunk_key(body)
        if key == SIGN_IN:
            answer = reply([(0, TOKEN)])
        elif key == CUSTOM:
            answer = reply([(CUSTOM, record({'status': b'\x01' if case == 'confirm' else b'\x00'}))])
        else:
            answer = reply([])
        self.send_response(200)
        self.send_header('Content-Length', str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def do_HEAD(self):
        self.do_GET()

    def log_request_line(self):
        with lock, open(os.path.join(folder, 'requests.log'), 'a') as log:
            log.write('%s %s\n' % (self.path, self.headers.get('Range', '-')))

    def do_GET(self):
        parts = self.path.strip('/').split('/')
        if self.command == 'GET':
            self.log_request_line()
        if parts[0] == 'file':
            self.serve_file(int(parts[1]), int(parts[2]))
        elif parts[0] == 'cut':
            self.serve_cut(int(parts[1]), int(parts[2]))
        elif parts[0] == 'plain':
            self.send_response(200)
            self.send_header('Connection', 'close')
            self.end_headers()
            if self.command == 'GET':
                self.wfile.write(pattern(int(parts[1])))
            self.close_connection = True
        else:
            self.send_response(404)
            self.send_header('Content-Length', '0')
            self.end_headers()

    def serve_file(self, size, delay):
        data = pattern(size)
        start, end, status = 0, size - 1, 200
        wanted = self.headers.get('Range')
        if wanted:
            first, last = wanted[len('bytes='):].split('-')
            start, end, status = int(first), int(last), 206
        self.send_response(status)
        if status == 206:
            self.send_header('Content-Range', 'bytes %d-%d/%d' % (start, end, size))
        self.send_header('Content-Length', str(end - start + 1))
        self.end_headers()
        if self.command != 'GET':
            return
        with lock:
            state['transfers'] += 1
            state['max'] = max(state['max'], state['transfers'])
            write_whole(os.path.join(folder, 'max-transfers'), str(state['max']).encode())
        try:
            for at in range(start, end + 1, BLOCK):
                self.wfile.write(data[at:min(at + BLOCK, end + 1)])
                self.wfile.flush()
                time.sleep(delay / 1000.0)
        finally:
            with lock:
                state['transfers'] -= 1

    def serve_cut(self, size, sent):
        self.send_response(200)
        self.send_header('Content-Length', str(size))
        self.end_headers()
        if self.command == 'GET':
            self.wfile.write(pattern(sent))
            self.wfile.flush()
        self.close_connection = True


local_server.serve(Handler)

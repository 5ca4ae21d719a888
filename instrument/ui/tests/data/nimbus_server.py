#!/usr/bin/env python3
# The streamer tests' server: cloud chunks on 127.0.0.1 over TLS. GET
# /nimbus/<database>/<record>/<chunk> serves the file named <chunk> in the
# port file's folder, in blocks of 8 KiB, as the file <chunk>.mode there
# says (absent: normal). Every GET path is logged in requests.log.
#   normal  200 with Content-Length
#   lower   the same, the header named content-length
#   slow    normal, 50 ms after each block
#   cut     announces the whole file, sends half of it and closes
#   missing 404 with a short page
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../../framework/system/tests/data'))
import local_server  # noqa: E402
import http.server  # noqa: E402

BLOCK = 8192
folder = os.path.dirname(os.path.abspath(sys.argv[1]))


def read(name, default=b''):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return default
    with open(path, 'rb') as source:
        return source.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *arguments):
        pass

    def do_GET(self):
        with open(os.path.join(folder, 'requests.log'), 'a') as log:
            log.write(self.path + '\n')
        chunk = self.path.rstrip('/').split('/')[-1]
        mode = read(chunk + '.mode', b'normal').decode().strip()
        data = read(chunk)
        if mode == 'missing' or not data:
            page = b'<html>no such item</html>'
            self.send_response(404)
            self.send_header('Content-Length', str(len(page)))
            self.end_headers()
            self.wfile.write(page)
            return
        self.send_response(200)
        self.send_header('content-length' if mode == 'lower' else 'Content-Length', str(len(data)))
        self.end_headers()
        sent = len(data) // 2 if mode == 'cut' else len(data)
        for at in range(0, sent, BLOCK):
            self.wfile.write(data[at:min(at + BLOCK, sent)])
            self.wfile.flush()
            if mode == 'slow':
                time.sleep(0.05)
        if mode == 'cut':
            self.close_connection = True


local_server.serve(Handler)

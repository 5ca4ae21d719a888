#!/usr/bin/env python3
# The HTTP tests' server: binds a free port on 127.0.0.1 and writes the port
# number to the file named by the first argument. With a certificate and key
# file after it, it speaks TLS.
import http.server
import time

import local_server

PATTERN_SIZE = 100000


def pattern(size):
    return bytes((i * 7 + 3) % 256 for i in range(size))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *arguments):
        pass

    def do_HEAD(self):
        self.route()

    def do_GET(self):
        self.route()

    def do_POST(self):
        self.route()

    def reply(self, status, body=b'', headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if self.command != 'HEAD':
            self.wfile.write(body)

    def echo(self, body):
        self.reply(200, self.command.encode() + b':' + body, [
            ('X-Method', self.command),
            ('X-Test', self.headers.get('X-Test', 'none')),
            ('X-Empty', self.headers.get('X-Empty', 'none')),
            ('X-Content-Type', self.headers.get('Content-Type', 'none')),
            ('X-Expect', self.headers.get('Expect', 'none')),
        ])

    def chunked(self):
        self.send_response(200)
        self.send_header('Transfer-Encoding', 'chunked')
        self.end_headers()
        data, sizes, at = pattern(PATTERN_SIZE), [1, 700, 8192, 8193, 20000, 3], 0
        while at < len(data):
            chunk = data[at:at + sizes[at % len(sizes)]]
            self.wfile.write(b'%x\r\n' % len(chunk) + chunk + b'\r\n')
            at += len(chunk)
        self.wfile.write(b'0\r\n\r\n')

    def partial(self, sent, then_sleep):
        self.send_response(200)
        self.send_header('Content-Length', str(PATTERN_SIZE))
        self.end_headers()
        self.wfile.write(pattern(sent))
        self.wfile.flush()
        if then_sleep:
            time.sleep(30)
        self.close_connection = True

    def route(self):
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length) if length else b''
        if self.path == '/echo':
            self.echo(body)
        elif self.path == '/chunked':
            self.chunked()
        elif self.path == '/redirect':
            self.reply(302, headers=[('Location', '/echo')])
        elif self.path == '/empty':
            self.reply(200)
        elif self.path == '/truncated':
            self.partial(5000, False)
        elif self.path == '/stall':
            self.partial(100, True)
        else:
            self.reply(404)


local_server.serve(Handler)

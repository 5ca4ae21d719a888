# What every test server that LocalServer (LocalServer.h) starts shares: its
# arguments are the file to write the port number to and, for TLS, the
# certificate and key files.
import http.server
import os
import ssl
import sys


def serve(handler):
    """Serves handler on a free port of 127.0.0.1 until the process ends."""
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    server.daemon_threads = True
    if len(sys.argv) > 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    # Written whole under another name first, so the test never reads half a number.
    with open(sys.argv[1] + '.part', 'w') as out:
        out.write(str(server.server_address[1]))
    os.rename(sys.argv[1] + '.part', sys.argv[1])
    server.serve_forever()

#!/usr/bin/python3
"""Many clients at once against a quarry-server of its own, each on a kept-alive HTTPS connection of its own:
listing the repositories, searching (a client searches the records it synchronised: a synchronisation from its
last revision), fetching chunks (a GetChunks batch, or a GET of one chunk's address) and writing records, in
turn, for a time; then every write is read back. Fails on any error, any write lost or any chunk not as
written, and prints the reply times. The tests run it for a few seconds (KERF_QUARRY_SERVER names the
program); by hand, for the figures of docs/server.md, with a release build:

    load_test.py --server build/release/services/quarry/server/quarry-server --clients 64 --seconds 60

With --slow N, N slow connections besides, from loopback addresses of their own (50 to one): each sends the first
lines of a request, then a header line a second, as an attacker holding connections does, and comes back when the
server cuts it. The reply times then say how long the slow ones kept the clients waiting.
"""

import argparse
import http.client
import multiprocessing
import os
import random
import resource
import shutil
import signal
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SERVER = os.environ.get("KERF_QUARRY_SERVER", "")
WEB_API, REQUEST = 0xDA2A5A9D, 0x9FBED0EE
HEADER, MARKER, LOG, ERROR = 0x6795D056, 0x2944A186, 0x0B8804E7, 0x0D2011CF
SIGN_IN, USER_NAME, PASSWORD = 0x0D9CE89E, 0xFE18CD45, 0x0B889F10
LIST, SYNCHRONISE, WRITE, GET_CHUNKS = 0x965C7BED, 0xD4108B9A, 0x0E65A530, 0xFBE20731
EVENTS_BLOCK, CACHE_BLOCK, SCHEMA_BLOCK = 0xB163893A, 0x0CF24D99, 0xD0B56E56
METADATA, CONTENT = 0x881F19A6, 0x11111111
# A property set's magic in the framework's binary format: the sign-in's credentials.
PROPERTY_SET = 0x2B9008EC
# The content client's namespace, whose chunks the GETs of "/nimbus/" paths reach.
SPACE = b"Nimbus"
REPOSITORY = 0x010C0B0A
REPOSITORY_NAME = REPOSITORY.to_bytes(4, "little").hex()
ADMIN, ADMIN_PASSWORD = "admin@example.com", "load-test-password"
OPERATIONS = ("list", "search", "fetch", "write")


def text(value):
    return struct.pack("<H", len(value)) + value


def envelope(token, chunks):
    body = struct.pack("<IIII", WEB_API, 0, REQUEST, 0) + text(token) + struct.pack("<I", len(chunks))
    return body + b"".join(struct.pack("<II", key, len(data)) + data for key, data in chunks)


def batch(token, requests):
    chunks = [(HEADER, b"02.2" + text(SPACE) + text(b""))]
    for number, request in enumerate(requests, 1):
        chunks += [(MARKER, struct.pack("<I", number)), request]
    return envelope(token, chunks)


def credentials(email, password):
    fields = sorted([(USER_NAME, email.encode()), (PASSWORD, password.encode())])
    return struct.pack("<IHH", PROPERTY_SET, 0, len(fields)) + b"".join(
        struct.pack("<II", key, len(value)) + value for key, value in fields)


def parse(reply):
    """The reply's chunks [(key, bytes)]; raises on anything but an accepted, whole reply."""
    magic, result, count = struct.unpack_from("<III", reply)
    if magic != WEB_API or result != 0:
        raise RuntimeError("reply %08x result %08x" % (magic, result))
    chunks, at = [], 12
    for _ in range(count):
        key, length = struct.unpack_from("<II", reply, at)
        chunks.append((key, reply[at + 8:at + 8 + length]))
        at += 8 + length
    if at != len(reply):
        raise RuntimeError("a reply of %d bytes holds %d" % (len(reply), at))
    return chunks


def answers(chunks):
    """Per request number, its answer chunk (key, bytes); raises on an "Error" chunk."""
    found, current = {}, None
    for key, data in chunks:
        if key == ERROR:
            raise RuntimeError("error " + data[6:].decode(errors="replace"))
        if key == MARKER:
            current = struct.unpack("<I", data)[0]
        elif key != LOG and current is not None and current not in found:
            found[current] = (key, data)
    return found


def content_of(client, number):
    """The bytes a client's numbered write stores: its own, 256 to 2,303 of them."""
    generator = random.Random(client * 1000003 + number)
    return generator.randbytes(256 + generator.randrange(2048))


def metadata_of(client, number):
    return b"load %d %d" % (client, number)


def add(fields):
    payload = struct.pack("<IBB", REPOSITORY, 0, len(fields))
    return payload + b"".join(struct.pack("<II", key, len(value)) + value for key, value in fields)


def get_chunks(keys, ids):
    payload = struct.pack("<II", REPOSITORY, len(keys)) + b"".join(struct.pack("<I", key) for key in keys)
    return payload + struct.pack("<I", 4 * len(ids)) + b"".join(struct.pack("<I", i) for i in ids)


def chunk_values(data):
    """A GetChunks answer: {id: [value per key]}."""
    (count,) = struct.unpack_from("<I", data)
    at, records = 4 + 4 * count, {}
    while at < len(data):
        (record,) = struct.unpack_from("<I", data, at)
        at += 4
        values = []
        for _ in range(count):
            (length,) = struct.unpack_from("<I", data, at)
            values.append(data[at + 4:at + 4 + length])
            at += 4 + length
        records[record] = values
    return records


def synchronised(data):
    """A Synchronise answer for the metadata key: (the latest revision, {id: metadata} of its adds)."""
    latest, count = struct.unpack_from("<II", data)
    at, added = 8 + 4 * count, {}
    while at < len(data):
        tag, length = struct.unpack_from("<II", data, at)
        if tag == SCHEMA_BLOCK:
            (length,) = struct.unpack_from("<I", data, at + 8)
            at += 12 + length
            continue
        if tag != EVENTS_BLOCK:
            raise RuntimeError("block %08x" % tag)
        log, at = data[at + 8:at + 8 + length], at + 8 + length
        where = 4
        while where < len(log):
            code = log[where]
            where += 1
            if code == 4:
                continue
            (record,) = struct.unpack_from("<I", log, where)
            where += 4
            if code == 2:
                continue
            fields = log[where]
            where += 1 + 4 * fields
            values = []
            for _ in range(count):
                (size,) = struct.unpack_from("<I", log, where)
                values.append(log[where + 4:where + 4 + size])
                where += 4 + size
            if code == 0:
                added[record] = values[0]
    return latest, added


class Server:
    """quarry-server in a folder of its own made by its init, the repository Nimbus/010c0b0a written by the
    administrator and read by all, served on 127.0.0.1 at a free port. close() ends it."""

    def __init__(self, program, threads=None, log_level=None):
        self.folder = tempfile.mkdtemp(prefix="kerf-quarry-load-")
        self.program = program
        served = os.path.join(self.folder, "server")
        self.run(["init", served, "--admin", ADMIN], ADMIN_PASSWORD + "\n")
        schema = os.path.join(self.folder, "schema.xml")
        with open(schema, "w") as file:
            file.write('<Schema><Properties name="Load" write="1"/><Structure/></Schema>')
        self.run(["repository", "add", served, SPACE.decode(), REPOSITORY_NAME, schema])
        self.certificate = os.path.join(served, "certificate.pem")
        self.log_file = os.path.join(served, "store.sqlite-wal")
        port_file = os.path.join(self.folder, "port")
        self.log = open(os.path.join(self.folder, "server.log"), "w+")
        # Every client comes from 127.0.0.1: more than one address holds unless told.
        options = ["--connections-per-address", "1024"] + (["--threads", str(threads)] if threads else [])
        options += ["--log-level", log_level] if log_level else []
        self.process = subprocess.Popen([program, "run", served, "--port-file", port_file] + options,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("quarry-server did not start: " + self.said())
            time.sleep(0.02)
        with open(port_file) as file:
            self.port = int(file.read())

    def run(self, arguments, given=""):
        subprocess.run([self.program] + arguments, input=given, text=True, capture_output=True, check=True,
                       timeout=120)

    def said(self):
        self.log.seek(0)
        return self.log.read()

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=60)
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class LogWatch(threading.Thread):
    """The largest size the store's write-ahead log reached while the clients ran, read every 10 ms."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path, self.largest, self.done = path, 0, threading.Event()

    def run(self):
        while not self.done.wait(0.01):
            try:
                self.largest = max(self.largest, os.path.getsize(self.path))
            except OSError:
                pass

    def stop(self):
        self.done.set()
        self.join()
        return self.largest


class SlowCrowd(threading.Thread):
    """count slow connections to the server, 50 from each loopback address from 127.0.0.2 on, kept open for as
    long as it runs: each sends a request's first lines, then a header line a second; one the server cuts comes
    back. stop() ends them and says how many times the server cut one."""

    PER_ADDRESS = 50

    def __init__(self, server, count):
        super().__init__(daemon=True)
        self.server, self.count, self.cuts, self.done = server, count, 0, threading.Event()
        self.context = ssl.create_default_context(cafile=server.certificate)
        # The client side of each: one file apiece.
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 1024)), hard))
        self.connections = [None] * count
        for number in range(count):
            self.connections[number] = self.open(number)

    def open(self, number):
        address = "127.0.0.%d" % (2 + number // self.PER_ADDRESS)
        try:
            raw = socket.create_connection(("127.0.0.1", self.server.port), timeout=10,
                                           source_address=(address, 0))
            connection = self.context.wrap_socket(raw, server_hostname="127.0.0.1")
            connection.sendall(b"POST /quarry/api.php HTTP/1.1\r\nHost: 127.0.0.1\r\n")
            return connection
        except OSError:
            return None

    def run(self):
        while not self.done.wait(1):
            for number, connection in enumerate(self.connections):
                try:
                    connection.sendall(b"X-Slow: 1\r\n")
                except (OSError, AttributeError):
                    self.cuts += connection is not None
                    if connection is not None:
                        connection.close()
                    self.connections[number] = self.open(number)

    def stop(self):
        self.done.set()
        self.join()
        for connection in self.connections:
            if connection is not None:
                connection.close()
        return self.cuts


class LoadClient(threading.Thread):
    """One user: signs in, waits at the barrier for every other, then lists, searches, fetches and writes in turn
    for seconds."""

    def __init__(self, number, server, seconds, shared, barrier):
        super().__init__(daemon=True)
        self.number, self.server, self.seconds, self.shared, self.barrier = number, server, seconds, shared, barrier
        self.times = {operation: [] for operation in OPERATIONS}
        self.errors, self.written, self.revision = [], 0, 0
        self.generator = random.Random(number)

    def connect(self):
        context = ssl.create_default_context(cafile=self.server.certificate)
        self.connection = http.client.HTTPSConnection("127.0.0.1", self.server.port, context=context, timeout=60)

    def post(self, body):
        self.connection.request("POST", "/quarry/api.php", body, {"Content-Type": "application/octet-stream"})
        response = self.connection.getresponse()
        data = response.read()
        if response.status != 200:
            raise RuntimeError("HTTP %d" % response.status)
        return parse(data)

    def ask(self, request):
        found = answers(self.post(batch(self.token, [request])))
        if 1 not in found or found[1][0] != request[0]:
            raise RuntimeError("no answer to %08x" % request[0])
        return found[1][1]

    def list(self):
        self.ask((LIST, struct.pack("<I", 0)))

    def search(self):
        latest, added = synchronised(
            self.ask((SYNCHRONISE, struct.pack("<IIIII", REPOSITORY, 0, self.revision, 1, METADATA))))
        self.revision = latest
        with self.shared.lock:
            self.shared.ids.update((metadata, record) for record, metadata in added.items())

    def fetch(self):
        with self.shared.lock:
            known = list(self.shared.ids.items()) if self.shared.ids else []
        if not known:
            return self.list()
        picked = [self.generator.choice(known) for _ in range(8)]
        expected = {}
        for metadata, record in picked:
            client, number = (int(part) for part in metadata.split()[1:])
            expected[record] = content_of(client, number)
        if self.generator.random() < 0.5:
            records = chunk_values(self.ask((GET_CHUNKS, get_chunks([CONTENT], sorted(expected)))))
            for record, content in expected.items():
                if records.get(record, [b""])[0] != content:
                    raise RuntimeError("record %d's chunk is not as written" % record)
            return
        record = picked[0][1]
        path = "/nimbus/%s/%s/%s" % (REPOSITORY_NAME, record.to_bytes(4, "little").hex(),
                                          CONTENT.to_bytes(4, "little").hex())
        self.connection.request("GET", path)
        response = self.connection.getresponse()
        data = response.read()
        if response.status != 200 or data != expected[record]:
            raise RuntimeError("GET %s: %d, %d bytes" % (path, response.status, len(data)))

    def write(self):
        self.written += 1
        fields = [(METADATA, metadata_of(self.number, self.written)), (CONTENT, content_of(self.number, self.written))]
        try:
            self.ask((WRITE, add(sorted(fields))))
        except Exception:
            self.written -= 1
            raise

    def run(self):
        try:
            self.connect()
            for (key, data) in self.post(envelope(b"", [(SIGN_IN, credentials(ADMIN, ADMIN_PASSWORD))])):
                if key == 0:
                    self.token = data
            if not getattr(self, "token", None):
                raise RuntimeError("no sign-in")
        except Exception as error:
            self.errors.append("sign-in: %s" % error)
            self.barrier.abort()
            return
        try:
            self.barrier.wait()
        except threading.BrokenBarrierError:
            return
        deadline = time.monotonic() + self.seconds
        turn = self.number
        while time.monotonic() < deadline:
            operation = OPERATIONS[turn % len(OPERATIONS)]
            turn += 1
            start = time.perf_counter()
            try:
                getattr(self, operation)()
            except Exception as error:
                self.errors.append("%s: %s" % (operation, error))
                self.connect()
                continue
            self.times[operation].append(time.perf_counter() - start)


class Shared:
    """What the clients of one process learn together: the ids of the records their searches found."""

    def __init__(self):
        self.lock = threading.Lock()
        self.ids = {}


class Reached:
    """What the server needs to be reached, for the processes that run clients."""

    def __init__(self, server):
        self.port, self.certificate = server.port, server.certificate


def run_clients(numbers, reached, seconds, barrier, results):
    """A process's share of the clients, each a thread; per client (number, times, errors, writes) on results."""
    shared = Shared()
    users = [LoadClient(number, reached, seconds, shared, barrier) for number in numbers]
    for user in users:
        user.start()
    for user in users:
        user.join()
    results.put([(user.number, user.times, user.errors, user.written) for user in users])


class Outcome:
    def __init__(self, number, times, errors, written):
        self.number, self.times, self.errors, self.written = number, times, errors, written


def read_back(server, clients):
    """Reads every record; the writes missing or not as written, and the records no write made."""
    client = LoadClient(0, Reached(server), 0, Shared(), None)
    client.connect()
    for (key, data) in client.post(envelope(b"", [(SIGN_IN, credentials(ADMIN, ADMIN_PASSWORD))])):
        if key == 0:
            client.token = data
    expected = {metadata_of(c.number, n): content_of(c.number, n) for c in clients for n in range(1, c.written + 1)}
    found, record, faults = {}, 1, []
    while True:
        records = chunk_values(client.ask((GET_CHUNKS, get_chunks([METADATA, CONTENT], range(record, record + 500)))))
        held = {i: values for i, values in records.items() if values[0]}
        for i, (metadata, content) in held.items():
            if metadata in found:
                faults.append("%s stored twice" % metadata.decode())
            found[metadata] = content
        if not held:
            break
        record += 500
    for metadata, content in expected.items():
        if found.get(metadata) != content:
            faults.append("%s %s" % (metadata.decode(), "lost" if metadata not in found else "not as written"))
    faults += ["%s made by no write" % metadata.decode() for metadata in found.keys() - expected.keys()]
    return faults


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))] if ordered else float("nan")


def load(program, clients, seconds, threads, processes, slow=0, log_level=None):
    """Runs the load, its clients shared out over processes (Python runs one thread of a process at a time), with
    slow connections besides; (the report's lines, the faults)."""
    server = Server(program, threads, log_level)
    crowd = None
    try:
        if slow:
            crowd = SlowCrowd(server, slow)
            crowd.start()
        # Every client has signed in when the barrier opens, so each runs for the whole time.
        barrier = multiprocessing.Barrier(clients)
        results = multiprocessing.Queue()
        numbers = list(range(1, clients + 1))
        workers = [multiprocessing.Process(target=run_clients,
                                           args=(numbers[i::processes], Reached(server), seconds, barrier, results))
                   for i in range(min(processes, clients))]
        watch = LogWatch(server.log_file)
        watch.start()
        for worker in workers:
            worker.start()
        users = [Outcome(*result) for _ in workers for result in results.get(timeout=seconds + 600)]
        for worker in workers:
            worker.join()
        largest_log = watch.stop()
        cuts = crowd.stop() if crowd else 0
        faults = [error for user in users for error in user.errors]
        faults += read_back(server, users)
        every = [t for user in users for times in user.times.values() for t in times]
        lines = ["%d clients in %d processes for %g s: %d requests, %.0f a second"
                 % (clients, len(workers), seconds, len(every), len(every) / seconds)]
        for operation in OPERATIONS + ("all",):
            times = every if operation == "all" else [t for user in users for t in user.times[operation]]
            lines.append("%-7s %7d  p50 %6.2f ms  p99 %7.2f ms  max %7.1f ms"
                         % (operation, len(times), 1000 * percentile(times, 0.5), 1000 * percentile(times, 0.99),
                            1000 * max(times, default=float("nan"))))
        lines.append("writes %d, every one read back as written" % sum(user.written for user in users)
                     if not faults else "faults: %d" % len(faults))
        lines.append("the write-ahead log at most %.1f MB" % (largest_log / 1e6))
        said = server.said()
        lines.append("the server's log: %d lines, %d bytes (%.1f MB an hour at this rate)"
                     % (said.count("\n"), len(said.encode()), len(said.encode()) * 3600 / seconds / 1e6))
        if slow:
            lines.append("%d slow connections besides, cut %d times" % (slow, cuts))
        return lines, faults
    finally:
        if crowd and crowd.is_alive():
            crowd.stop()
        server.close()


class Load(unittest.TestCase):
    def testSixtyFourClientsListSearchFetchAndWriteWithoutAnErrorOrALostWrite(self):
        self.assertTrue(SERVER and os.path.isfile(SERVER), "KERF_QUARRY_SERVER names no file: %r" % SERVER)
        lines, faults = load(SERVER, 64, float(os.environ.get("LOAD_SECONDS", "3")), None, 8)
        print("\n".join(lines))
        self.assertEqual(faults, [])


if __name__ == "__main__":
    if "--seconds" in sys.argv or "--clients" in sys.argv or "--server" in sys.argv:
        parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
        parser.add_argument("--server", default=SERVER)
        parser.add_argument("--clients", type=int, default=64)
        parser.add_argument("--seconds", type=float, default=60)
        parser.add_argument("--threads", type=int, help="the server's connections at once (its own limit unless told)")
        parser.add_argument("--processes", type=int, default=16, help="the processes the clients run in")
        parser.add_argument("--slow", type=int, default=0, help="slow connections besides")
        parser.add_argument("--log-level", help="the server's log level (its own default unless told)")
        options = parser.parse_args()
        report, faults = load(options.server, options.clients, options.seconds, options.threads, options.processes,
                              options.slow, options.log_level)
        print("\n".join(report))
        for fault in faults[:20]:
            print(fault)
        sys.exit(1 if faults else 0)
    unittest.main()

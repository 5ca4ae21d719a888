#!/usr/bin/python3
"""scripts/serve over this build's quarry-server (KERF_QUARRY_SERVER names it), in folders of its own: the address
it prints for each form of --listen, the port file gone after Ctrl+C, a bad --listen or a port taken ending it with
the server's reason and exit status, and the first start's one next step and its repositories' group. The
publishing program is a stand-in that fails: a folder marked published skips it, and a first start stops at it."""

import os
import signal
import socket
import sqlite3
import subprocess
import tempfile
import time
import unittest

SERVER = os.environ.get("KERF_QUARRY_SERVER", "")
SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "scripts", "serve")
PASSWORD = "serve-test-password"


def can_listen(address, port):
    """Whether a port of the IPv6 address is free to listen on (0: any)."""
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as probe:
            probe.bind((address, port))
        return True
    except OSError:
        return False


class Serve(unittest.TestCase):
    def setUp(self):
        self.assertTrue(SERVER and os.path.isfile(SERVER), "KERF_QUARRY_SERVER names no file: %r" % SERVER)
        scratch = tempfile.TemporaryDirectory(prefix="kerf-serve-test-")
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name
        # A build folder of quarry-server and a publishing program that says it ran and fails.
        self.build = os.path.join(self.scratch, "build")
        for folder in ("services/quarry/server", "product", "resources/factory"):
            os.makedirs(os.path.join(self.build, folder))
        os.symlink(SERVER, os.path.join(self.build, "services/quarry/server/quarry-server"))
        self.published = os.path.join(self.scratch, "publish-ran")
        publish = os.path.join(self.build, "product/kerf-publish")
        with open(publish, "w") as file:
            file.write("#!/bin/sh\ntouch '%s'\nexit 3\n" % self.published)
        os.chmod(publish, 0o755)
        self.folder = os.path.join(self.scratch, "server")

    def start(self, *options):
        """scripts/serve on the folder, the password on its input; the process and its output's file."""
        log = open(os.path.join(self.scratch, "serve.txt"), "w+")
        self.addCleanup(log.close)
        process = subprocess.Popen([SERVE, self.folder] + list(options), stdin=subprocess.PIPE, stdout=log,
                                   stderr=subprocess.STDOUT, text=True, start_new_session=True,
                                   env=dict(os.environ, KERF_BUILD_FOLDER=self.build))
        self.addCleanup(self.stop, process)
        process.stdin.write(PASSWORD + "\n")
        process.stdin.close()
        return process, log

    def stop(self, process):
        """Ctrl+C, as a terminal sends it to the whole process group; its exit status."""
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGINT)
            try:
                process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        return process.returncode

    def said_until(self, process, log, done):
        """The output once done(output) holds or the process has ended, for up to a minute."""
        deadline = time.monotonic() + 60
        while True:
            log.seek(0)
            said = log.read()
            if done(said) or process.poll() is not None or time.monotonic() > deadline:
                return said
            time.sleep(0.05)

    def made(self):
        """A server folder whose factory content counts as published."""
        subprocess.run([SERVER, "init", self.folder], input=PASSWORD + "\n", text=True, capture_output=True,
                       check=True, timeout=120)
        open(os.path.join(self.folder, "published"), "w").close()

    def testTheAddressPrintedIsTheOneListenedAtAndThePortFileGoesWithCtrlC(self):
        self.made()
        port_file = os.path.join(self.folder, "port")
        # A bare "::" used to lose its last colon, and a bracketed address kept its "]" in the name.
        cases = [("127.0.0.1:0", "127.0.0.1"), ("0.0.0.0:0", socket.gethostname())]
        if can_listen("::1", 0):
            cases.append(("[::1]:0", "[::1]"))
        # A bare IPv6 address names no port: the server's own, when this machine has it free.
        if can_listen("::1", 8443):
            cases.append(("::1", "[::1]"))
        for listen, host in cases:
            with self.subTest(listen=listen):
                process, log = self.start("--listen", listen)
                said = self.said_until(process, log, lambda said: "export KERF_SERVICE_SERVER=" in said)
                self.assertTrue(os.path.exists(port_file), said)
                with open(port_file) as file:
                    port = file.read()
                self.assertIn("export KERF_SERVICE_SERVER=%s:%s\n" % (host, port), said)
                self.assertEqual(self.stop(process), 130)
                self.assertFalse(os.path.exists(port_file), "the port file outlived the server")
        self.assertFalse(os.path.exists(self.published), "a published folder is not published again")

    def ended(self, *options):
        """scripts/serve with options on a made folder, run to its end: its exit status and what it said."""
        process, log = self.start(*options)
        process.wait(timeout=60)
        return process.returncode, self.said_until(process, log, lambda said: False)

    def testABadListenEndsItWithTheServersReasonAndStatusTwo(self):
        self.made()
        # The script used to add "serve: quarry-server did not start" and end with 1 where misuse is 2.
        cases = [
            ("127.0.0.1:99999", "--listen 127.0.0.1:99999: 99999 is no port (0 to 65535)"),
            ("127.0.0.1:http", "--listen 127.0.0.1:http: http is no port (0 to 65535)"),
            ("127.0.0.1:", "--listen 127.0.0.1: names no port after its :"),
            (":8443", "--listen :8443 names no address"),
            ("", "--listen  names no address"),
            ("[::1", "--listen [::1: the [ of an IPv6 address has no ]"),
            ("[::1]8443", "--listen [::1]8443: a : and the port follow the ]"),
        ]
        for listen, reason in cases:
            with self.subTest(listen=listen):
                status, said = self.ended("--listen", listen)
                self.assertEqual(status, 2, said)
                self.assertEqual(said, "quarry-server: %s\n" % reason)
                self.assertFalse(os.path.exists(os.path.join(self.folder, "address")))

    def testAPortTakenEndsItWithTheServersReasonAndStatusOne(self):
        self.made()
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            status, said = self.ended("--listen", "127.0.0.1:%d" % port)
        self.assertEqual(status, 1, said)
        self.assertIn("quarry-server: cannot listen on 127.0.0.1, port %d\n" % port, said)
        self.assertNotIn("serve:", said)

    def testTheFirstStartNamesOneNextStepAndGroupsItsRepositories(self):
        process, log = self.start("--listen", "127.0.0.1:0")
        process.wait(timeout=120)
        said = self.said_until(process, log, lambda said: False)
        self.assertTrue(os.path.exists(self.published), "it went on to publish: " + said)
        self.assertIn("A server in %s" % self.folder, said)
        # init's own next step, quarry-server run, is this script's to take.
        self.assertNotIn("Start it with", said)
        with sqlite3.connect(os.path.join(self.folder, "store.sqlite")) as store:
            schemas = [row[0].decode() for row in store.execute("SELECT schema FROM repositories")]
        self.assertEqual(len(schemas), 2, said)
        # Without a group the pane's menu showed them under an empty header.
        for schema in schemas:
            self.assertIn('group="Server"', schema)


if __name__ == "__main__":
    unittest.main()

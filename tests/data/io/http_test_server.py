#!/usr/bin/env python3
"""A small HTTP and HTTPS server on 127.0.0.1 for the client's tests and benchmark.

Usage: http_test_server.py PORTFILE [CERT KEY]
Listens on a free loopback port, writes the port number to PORTFILE once it accepts, and serves
until it is terminated or has run for 120 seconds. With CERT and KEY (PEM files) it speaks TLS.

Bodies of /data are the bytes (i % 251) for i in [offset, size), so a test can compute them.
A POST to /zeonlinepresetexchangev11.php stands in for the online preset exchange, and one to
/zesubmitform.php for the note and preset submission forms: the path and form body go to
"request.txt" beside PORTFILE, and the answer is the bytes of "answer.bin" there.

The plug-in's online endpoints (/updatecheck.php, /submitnoteprog.php, /api/product-tutorials and
/submitplatformreport.php) answer as the file "reply-NAME" beside PORTFILE says (NAME: the path's
last part without ".php"): a first line "status N" followed by the body, "redirect" (a redirect to
itself without end) or "hang" (no answer for 60 seconds); without the file they answer 404. Every
request is appended to "requests-NAME.txt" as one JSON line with the method, path and body.
"""
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse

HITS = {}
FOLDER = os.path.dirname(os.path.abspath(sys.argv[1])) if len(sys.argv) > 1 else "."
HITS_LOCK = threading.Lock()


PERIOD = bytes(i % 251 for i in range(251))


def pattern(offset, size):
    if size <= offset:
        return b""
    start = offset % 251
    repeats = (size - offset + start) // 251 + 1
    return (PERIOD * repeats)[start:start + size - offset]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def count(self, name):
        with HITS_LOCK:
            HITS[name] = HITS.get(name, 0) + 1

    def send_body(self, status, body, content_type="application/octet-stream", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_POST(self):
        if urllib.parse.urlsplit(self.path).path in ("/zeonlinepresetexchangev11.php", "/zesubmitform.php"):
            self.exchange()
        else:
            self.do_GET()

    def scripted(self, path):
        name = path.rsplit("/", 1)[-1].replace(".php", "")
        body = self.rfile.read(int(self.headers.get("Content-Length", "0") or 0))
        with HITS_LOCK:
            with open(os.path.join(FOLDER, "requests-%s.txt" % name), "a") as f:
                f.write(json.dumps({"method": self.command, "path": self.path, "body": body.decode("latin-1")}) + "\n")
        try:
            with open(os.path.join(FOLDER, "reply-" + name), "rb") as f:
                reply = f.read()
        except OSError:
            self.send_body(404, b"not found")
            return
        if reply.startswith(b"redirect"):
            self.send_response(302)
            self.send_header("Location", self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif reply.startswith(b"hang"):
            time.sleep(60)
            self.close_connection = True
        else:
            first, _, rest = reply.partition(b"\n")
            self.send_body(int(first.split()[1]), rest, "text/plain")

    def exchange(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        tmp = os.path.join(FOLDER, "request.tmp")
        with open(tmp, "wb") as f:
            f.write(self.path.encode() + b"\n" + body)
        os.rename(tmp, os.path.join(FOLDER, "request.txt"))
        try:
            with open(os.path.join(FOLDER, "answer.bin"), "rb") as f:
                answer = f.read()
        except OSError:
            answer = b""
        self.send_body(200, answer, "text/plain")

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path in ("/updatecheck.php", "/submitnoteprog.php", "/api/product-tutorials",
                        "/submitplatformreport.php"):
            self.scripted(url.path)
            return
        q = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        parts = url.path.strip("/").split("/")
        name = parts[0]
        self.count(name)
        body = b""
        length = int(self.headers.get("Content-Length", "0") or 0)
        if length:
            body = self.rfile.read(length)

        if name == "hello":
            self.send_body(200, b"Hello\nWorld\r\nlast", "text/plain")
        elif name == "echo":
            info = {
                "method": self.command,
                "path": self.path,
                "body": body.decode("latin-1"),
                "headers": {k.lower(): v for k, v in self.headers.items()},
            }
            self.send_body(200, json.dumps(info, sort_keys=True).encode(), "application/json")
        elif name == "status":
            self.send_body(int(parts[1]), b"" if parts[1] == "204" else b"status body")
        elif name == "redirect":
            n = int(parts[1])
            target = "/hello" if n <= 0 else "/redirect/%d" % (n - 1)
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif name == "data":
            size = int(q.get("size", "0"))
            offset = int(q.get("offset", "0"))
            data = pattern(offset, size)
            if q.get("corrupt") is not None:
                at = int(q["corrupt"]) - offset
                if 0 <= at < len(data):
                    data = data[:at] + bytes([data[at] ^ 0xFF]) + data[at + 1:]
            self.send_body(200, data)
        elif name == "chunked":
            size = int(q.get("size", "0"))
            piece = int(q.get("piece", "1000"))
            data = pattern(0, size)
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(data), piece):
                p = data[i:i + piece]
                self.wfile.write(b"%x\r\n" % len(p) + p + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        elif name == "slow":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            try:
                for _ in range(100):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                pass
            self.close_connection = True
        elif name == "drip":
            size = int(q.get("size", "100"))
            interval = float(q.get("interval", "1"))
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            try:
                for _ in range(size):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(interval)
            except OSError:
                pass
            self.close_connection = True
        elif name == "drop":
            size = int(q.get("size", "0"))
            after = int(q.get("after", "0"))
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            self.wfile.write(pattern(0, after))
            self.wfile.flush()
            self.close_connection = True
        elif name == "hits":
            with HITS_LOCK:
                text = str(HITS.get(parts[1], 0)).encode()
            self.send_body(200, text, "text/plain")
        else:
            self.send_body(404, b"not found")


def main():
    port_file = sys.argv[1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) >= 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    # Never outlive a test run that forgot to stop the server.
    threading.Timer(120, lambda: os._exit(0)).start()
    tmp = port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

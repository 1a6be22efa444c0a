#!/usr/bin/env python3
"""Serves the web game's folder over HTTP, gzip-compressed where the browser accepts it.

usage: serve-web.py FOLDER [PORT] [HOST]   (default port 8080, host 127.0.0.1; 0.0.0.0 lets a
phone on the same network connect). Prints the address to open, then serves until stopped.
"""
import functools
import gzip
import http.server
import os
import subprocess
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    compressed = {}  # path -> (modification time, gzip bytes)

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], super().guess_type(path))

    def end_headers(self):
        # Each build replaces the files under the same names: always ask again.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if "gzip" not in self.headers.get("Accept-Encoding", "") or not os.path.isfile(path):
            return super().do_GET()
        stamp = os.path.getmtime(path)
        cached = self.compressed.get(path)
        if not cached or cached[0] != stamp:
            with open(path, "rb") as f:
                cached = (stamp, gzip.compress(f.read(), 9))
            self.compressed[path] = cached
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(cached[1])))
        self.end_headers()
        self.wfile.write(cached[1])

    def log_message(self, fmt, *args):
        if os.environ.get("PLANKRUNNER_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    host = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    if not os.path.isfile(os.path.join(folder, "index.html")):
        sys.exit(f"serve-web: {folder}/index.html is missing; run make web first")
    server = http.server.ThreadingHTTPServer((host, port), functools.partial(Handler, directory=folder))
    port = server.server_address[1]
    print(f"Plankrunner is served at http://localhost:{port}/", flush=True)
    if host == "0.0.0.0":
        try:
            addresses = subprocess.run(["hostname", "-I"], capture_output=True, text=True).stdout.split()
        except OSError:
            addresses = []
        for address in addresses:
            if ":" not in address:
                print(f"  on a phone in the same network: http://{address}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

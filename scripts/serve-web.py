#!/usr/bin/env python3
"""Serves the web game's folder over HTTP, gzip-compressed where the browser accepts it, with
validators (ETag, Last-Modified) so that a reload gets 304 for every file that did not change.

usage: serve-web.py FOLDER [PORT] [HOST]   (default port 8080, host 127.0.0.1; 0.0.0.0 lets a
phone on the same network connect). Prints the address to open, then serves until stopped.
"""
import email.utils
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
        # Each build replaces the files under the same names: always ask again, and answer a
        # question about an unchanged file with 304 (the validators below).
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def unchanged(self, etag, modified):
        """Whether the browser's copy is current (If-None-Match first, else If-Modified-Since)."""
        match = self.headers.get("If-None-Match")
        if match is not None:
            tags = [t.strip() for t in match.split(",")]
            return "*" in tags or etag in tags or ("W/" + etag) in tags
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return email.utils.parsedate_to_datetime(since).timestamp() >= int(modified)
            except (TypeError, ValueError, IndexError, OverflowError):
                return False
        return False

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().do_GET() if send_body else super().do_HEAD()  # the redirect to the folder
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return self.send_error(404, "File not found")
        stat = os.stat(path)
        gzipped = "gzip" in self.headers.get("Accept-Encoding", "")
        # The file's version and which of its two encodings; a rebuilt file gets a new tag.
        etag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}{"-gz" if gzipped else ""}"'
        validators = [("ETag", etag), ("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True)),
                      ("Vary", "Accept-Encoding")]
        if self.unchanged(etag, stat.st_mtime):
            self.send_response(304)
            for name, value in validators:
                self.send_header(name, value)
            self.end_headers()
            return
        if gzipped:
            cached = self.compressed.get(path)
            if not cached or cached[0] != stat.st_mtime_ns:
                with open(path, "rb") as f:
                    cached = (stat.st_mtime_ns, gzip.compress(f.read(), 9))
                self.compressed[path] = cached
            body = cached[1]
        else:
            with open(path, "rb") as f:
                body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        for name, value in validators:
            self.send_header(name, value)
        self.end_headers()
        if send_body:
            self.wfile.write(body)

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

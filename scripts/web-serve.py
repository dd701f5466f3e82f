#!/usr/bin/env python3
"""Serves the browser build (build/web/) on 127.0.0.1 only, and nothing outside that folder.

Usage: web-serve.py FOLDER [PORT]   (port 0: any free one). Prints the address once serving.

As a web host should serve the game: compressed (gzip) where the browser accepts it, and always
revalidated (Cache-Control: no-cache with Last-Modified), so a new build is never missed and an
unchanged file is never downloaded twice (the service worker's first install finds the files
the page has just downloaded in the browser's cache).
"""
import email.utils
import functools
import gzip
import http.server
import io
import os
import sys
import threading

COMPRESSIBLE = (".html", ".js", ".json", ".wasm", ".data", ".webmanifest")


class Handler(http.server.SimpleHTTPRequestHandler):
    # The standard handler already refuses paths that leave the folder; these make the types right.
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
        ".json": "application/json",
        ".webmanifest": "application/manifest+json",
    }
    compressed = {}  # (path, size, mtime) -> gzip bytes
    lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def list_directory(self, path):
        self.send_error(404)
        return None

    def log_message(self, format, *args):
        pass

    def gzipped(self, path, st):
        key = (path, st.st_size, st.st_mtime_ns)
        with self.lock:
            if key not in self.compressed:
                with open(path, "rb") as fh:
                    self.compressed[key] = gzip.compress(fh.read(), compresslevel=6, mtime=0)
            return self.compressed[key]

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) or not path.endswith(COMPRESSIBLE) or not os.path.isfile(path):
            return super().send_head()
        st = os.stat(path)
        last_modified = email.utils.formatdate(st.st_mtime, usegmt=True)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if int(st.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.send_header("Last-Modified", last_modified)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError):
                pass
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        body = self.gzipped(path, st) if accepts else None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Last-Modified", last_modified)
        self.send_header("Vary", "Accept-Encoding")
        if body is not None:
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            return io.BytesIO(body)
        self.send_header("Content-Length", str(st.st_size))
        self.end_headers()
        return open(path, "rb")


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()

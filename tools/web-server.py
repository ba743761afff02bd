#!/usr/bin/env python3
"""Serves the page's folder (build/web) on 127.0.0.1, as tools/web.sh does.

A file with a .gz copy beside it (the build writes one for each) goes as that
copy, with Content-Encoding: gzip, to a client that takes gzip, and as it is
to one that does not: the page travels in about a third of its size.

    python3 tools/web-server.py [--port 8000] [--directory build/web]
"""
import argparse
import email.utils
import http.server
import os


def takes_gzip(header):
    """Whether an Accept-Encoding header takes gzip (a q of 0 refuses it)."""
    for part in (header or "").split(","):
        coding, _, parameters = part.strip().partition(";")
        if coding.strip().lower() not in ("gzip", "*"):
            continue
        quality = parameters.strip()
        if quality.startswith("q="):
            try:
                return float(quality[2:]) > 0
            except ValueError:
                return False
        return True
    return False


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
    }

    def send_head(self):
        self.vary = False
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/"):
            path = os.path.join(path, "index.html")
        packed = path + ".gz"
        if not (os.path.isfile(path) and os.path.isfile(packed)):
            return super().send_head()
        # Either copy may be sent, so a cache keeps them apart.
        self.vary = True
        if not takes_gzip(self.headers.get("Accept-Encoding")):
            return super().send_head()
        body = open(packed, "rb")
        try:
            state = os.fstat(body.fileno())
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(state.st_size))
            self.send_header("Last-Modified", email.utils.formatdate(state.st_mtime, usegmt=True))
            self.end_headers()
            return body
        except BaseException:
            body.close()
            raise

    def end_headers(self):
        if getattr(self, "vary", False):
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description="Serve the page's folder, its precompressed copies as gzip.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--directory", default="build/web")
    arguments = parser.parse_args()
    folder = os.path.abspath(arguments.directory)

    def handler(*args, **kwargs):
        return PageHandler(*args, directory=folder, **kwargs)

    with http.server.ThreadingHTTPServer((arguments.bind, arguments.port), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()

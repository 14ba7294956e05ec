#!/usr/bin/env python3
"""Writes request seeds for the request fuzzer: every route with each method it takes or refuses,
with and without ?prepare=1 and the mending options, a photo sent bare, as a form and chunked, a CORS preflight, a HEAD,
and requests after one another on one connection.

    make_request_seeds.py DIR PHOTO

Each seed is raw client bytes followed by one byte whose lowest bit sends the fuzzer down its path
for raw bytes (libFuzzer's FuzzedDataProvider takes its choices from the end of the input)."""
import pathlib
import sys

ROUTES = ["/v1/check", "/v1/export", "/v1/explain", "/healthz", "/readyz", "/metrics", "/", "/page.css",
          "/page.js", "/openapi.json", "/nowhere"]
PHOTO_ROUTES = ["/v1/check", "/v1/export", "/v1/explain"]
OPTIONS = ["", "?prepare=1", "?prepare=0", "?prepare=1&prepare=1", "?whiten=1", "?frame=1", "?whiten=1&frame=1",
           "?prepare=1&whiten=1&frame=1", "?a=b"]
BOUNDARY = b"seedBoundary7MA4YWxk"


def request(method, target, headers=(), body=b""):
    lines = [b"%s %s HTTP/1.1" % (method.encode(), target.encode()), b"Host: x", *headers]
    if body or method == "POST":
        lines.append(b"Content-Length: %d" % len(body))
    return b"\r\n".join(lines) + b"\r\n\r\n" + body


def form(photo, name=b"photo.jpg"):
    return (b"--" + BOUNDARY + b"\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" + name
            + b"\"\r\nContent-Type: image/jpeg\r\n\r\n" + photo + b"\r\n--" + BOUNDARY + b"--\r\n")


def chunked(method, target, content_type, body, size=100):
    chunks = b"".join(b"%x\r\n%s\r\n" % (len(body[i:i + size]), body[i:i + size]) for i in range(0, len(body), size))
    return (b"%s %s HTTP/1.1\r\nHost: x\r\nContent-Type: %s\r\nTransfer-Encoding: chunked\r\n\r\n"
            % (method.encode(), target.encode(), content_type) + chunks + b"0\r\n\r\n")


def seeds(photo):
    bare = b"Content-Type: image/jpeg"
    multipart = b"Content-Type: multipart/form-data; boundary=" + BOUNDARY
    for route in ROUTES:
        for method in ["GET", "HEAD", "POST", "PUT", "OPTIONS"]:
            yield f"{method.lower()}{route.replace('/', '_')}", request(method, route)
    for route in PHOTO_ROUTES:
        for option in OPTIONS:
            name = route.replace("/", "_") + option.replace("?", "_").replace("&", "_").replace("=", "")
            target = route + option
            yield "bare" + name, request("POST", target, [bare], photo)
            yield "form" + name, request("POST", target, [multipart], form(photo))
            yield "chunked" + name, chunked("POST", target, b"image/jpeg", photo)
        yield "preflight" + route.replace("/", "_"), request(
            "OPTIONS", route, [b"Origin: https://site.example", b"Access-Control-Request-Method: POST"])
        yield "cors" + route.replace("/", "_"), request("POST", route, [bare, b"Origin: https://site.example"], photo)
        yield "expect" + route.replace("/", "_"), request("POST", route, [bare, b"Expect: 100-continue"], photo)
    yield "pipelined", request("GET", "/healthz") + request("POST", "/v1/check", [bare], photo) + request("HEAD", "/")
    yield "close", request("GET", "/readyz", [b"Connection: close"]) + request("GET", "/healthz")
    yield "http10", b"GET /healthz HTTP/1.0\r\n\r\n"


def main():
    folder = pathlib.Path(sys.argv[1])
    photo = pathlib.Path(sys.argv[2]).read_bytes()
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds(photo):
        (folder / (name + ".http")).write_bytes(data + b"\x01")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Floods pravik-serve on loopback and probes /healthz meanwhile; every phase stops by itself.

  floods.py slow-headers PORT PROBE_PORT [SECONDS] [CONNECTIONS]
      CONNECTIONS connections (default 256) that send a header byte every 0.5 s, while /healthz on
      PROBE_PORT (the admin address) is asked every 0.25 s
  floods.py forms PORT PROBE_PORT [SECONDS] [CLIENTS]
      CLIENTS clients (default 32) posting 924 KB forms of 15,000 empty parts, while /healthz on
      PROBE_PORT is asked every 0.25 s
  floods.py endless-chunks|slow-bodies|stalled-prepares|queue PORT PROBE_PORT [SECONDS] [CONNECTIONS]
      a chunk extension that never ends (8 connections); bodies at a byte a second from 127.0.0.2-5
      (256); uploads of ?prepare=1 declaring 40 MiB that stall (8); photos posted back to back from
      127.0.0.2-9 (64): a candidate from 127.0.0.1 meanwhile posts a photo (or a photo to prepare)
      every 0.5 s and counts the answers it gets
  floods.py admin-bodies ADMIN_PORT ADMIN_PORT [SECONDS] [CONNECTIONS]
      connections (16) sending a body to /metrics at a byte a second

Prints one line: probes sent, answered, answered within 100 ms, the slowest, and what the flood did.
The probes run in a process of their own, so that the flood's event loop does not delay them.
"""
import asyncio
import json
import subprocess
import sys
import time

HOST = "127.0.0.1"
PROBE = b"GET /healthz HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n"


async def probe(port, deadline, latencies):
    while time.monotonic() < deadline:
        start = time.monotonic()
        try:
            reader, writer = await asyncio.wait_for(asyncio.open_connection(HOST, port), 2)
            writer.write(PROBE)
            answer = await asyncio.wait_for(reader.read(), 2)
            writer.close()
            latencies.append(time.monotonic() - start if answer.startswith(b"HTTP/1.1 200") else None)
        except (OSError, asyncio.TimeoutError):
            latencies.append(None)
        await asyncio.sleep(max(0.0, 0.25 - (time.monotonic() - start)))


async def slow_header(port, deadline, stats):
    head = b"POST /v1/check HTTP/1.1\r\nHost: bench\r\nX-Slow: " + b"a" * 4096
    while time.monotonic() < deadline:
        try:
            reader, writer = await asyncio.open_connection(HOST, port)
            stats["opened"] += 1
            for byte in head:
                if time.monotonic() >= deadline or reader.at_eof():
                    break
                writer.write(bytes([byte]))
                await writer.drain()
                await asyncio.sleep(0.5)
            writer.close()
        except OSError:
            stats["refused"] += 1
            await asyncio.sleep(0.1)


def many_part_form():
    boundary = b"floodboundary"
    part = b"--" + boundary + b"\r\n\r\n\r\n"
    body = part * 15000
    body += b"--" + boundary + b'\r\nContent-Disposition: form-data; name="photo"; filename="p.jpg"\r\n\r\nx\r\n'
    body += b"--" + boundary + b"--\r\n"
    body += b"\0" * max(0, 924 * 1000 - len(body))
    head = (b"POST /v1/check HTTP/1.1\r\nHost: bench\r\nContent-Type: multipart/form-data; boundary=" + boundary
            + b"\r\nContent-Length: " + str(len(body)).encode() + b"\r\n\r\n")
    return head + body


async def form_client(port, deadline, stats, request):
    while time.monotonic() < deadline:
        try:
            reader, writer = await asyncio.open_connection(HOST, port)
            writer.write(request)
            await writer.drain()
            answer = await asyncio.wait_for(reader.readuntil(b"\r\n"), 10)
            stats["answered"] += 1
            stats[answer.split(b" ")[1].decode()] = stats.get(answer.split(b" ")[1].decode(), 0) + 1
            writer.close()
        except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError):
            stats["failed"] += 1


PHOTO = b""


def post(target, body, extra=b""):
    return (b"POST " + target + b" HTTP/1.1\r\nHost: bench\r\nContent-Type: image/jpeg\r\n" + extra
            + b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)


async def trickle(port, deadline, stats, head, source=None, every=1.0):
    """Sends `head`, then a byte every `every` seconds, over and over until the deadline."""
    while time.monotonic() < deadline:
        try:
            reader, writer = await asyncio.open_connection(HOST, port, local_addr=(source, 0) if source else None)
            stats["opened"] += 1
            writer.write(head)
            await writer.drain()
            while time.monotonic() < deadline and not reader.at_eof():
                writer.write(b"a" if every else b"a" * 65536)
                await writer.drain()
                await asyncio.sleep(every)
            writer.close()
        except OSError:
            stats["refused"] += 1
            await asyncio.sleep(0.1)


async def poster(port, deadline, stats, request, source=None, pause=0.0, key="answered"):
    while time.monotonic() < deadline:
        try:
            reader, writer = await asyncio.open_connection(HOST, port, local_addr=(source, 0) if source else None)
            writer.write(request)
            await writer.drain()
            status = (await asyncio.wait_for(reader.readuntil(b"\r\n"), 20)).split(b" ")[1].decode()
            stats[key + "_" + status] = stats.get(key + "_" + status, 0) + 1
            writer.close()
        except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError):
            stats[key + "_failed"] = stats.get(key + "_failed", 0) + 1
        await asyncio.sleep(pause)


def flood_of(mode, port, deadline, stats, count):
    chunked = b"POST /v1/check HTTP/1.1\r\nHost: bench\r\nTransfer-Encoding: chunked\r\n\r\n1;ext="
    def candidate():
        return poster(port, deadline, stats, post(b"/v1/check", PHOTO), pause=0.5, key="candidate")
    if mode == "endless-chunks":
        return [trickle(port, deadline, stats, chunked, every=0) for _ in range(count or 8)]
    if mode == "slow-bodies":
        head = post(b"/v1/check", b"")[:-4] .replace(b"Content-Length: 0", b"Content-Length: 30000") + b"\r\n\r\n"
        return [trickle(port, deadline, stats, head, f"127.0.0.{2 + n % 4}") for n in range(count or 256)] + [candidate()]
    if mode == "stalled-prepares":
        head = (b"POST /v1/check?prepare=1 HTTP/1.1\r\nHost: bench\r\nContent-Type: image/jpeg\r\n"
                b"Content-Length: 41943040\r\n\r\n")
        prepare = poster(port, deadline, stats, post(b"/v1/check?prepare=1", PHOTO), pause=0.5, key="candidate")
        return [trickle(port, deadline, stats, head, "127.0.0.2", every=5) for _ in range(count or 8)] + [prepare]
    if mode == "queue":
        return [poster(port, deadline, stats, post(b"/v1/check", PHOTO), f"127.0.0.{2 + n % 8}", key="flood")
                for n in range(count or 64)] + [candidate()]
    if mode == "admin-bodies":
        head = b"GET /metrics HTTP/1.1\r\nHost: bench\r\nContent-Length: 1000\r\n\r\n"
        return [trickle(port, deadline, stats, head, f"127.0.0.{2 + n % 4}") for n in range(count or 16)]
    raise SystemExit("unknown mode " + mode)


async def probe_alone(port, seconds):
    latencies = []
    await probe(port, time.monotonic() + seconds, latencies)
    print(json.dumps(latencies))


async def main():
    mode, port, probe_port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 15
    if mode == "probe":
        return await probe_alone(probe_port, seconds)
    deadline = time.monotonic() + seconds
    prober = subprocess.Popen([sys.executable, __file__, "probe", "0", str(probe_port), str(seconds)],
                              stdout=subprocess.PIPE)
    if mode == "slow-headers":
        count = int(sys.argv[5]) if len(sys.argv) > 5 else 256
        stats = {"opened": 0, "refused": 0}
        flood = [slow_header(port, deadline, stats) for _ in range(count)]
    elif mode == "forms":
        count = int(sys.argv[5]) if len(sys.argv) > 5 else 32
        stats = {"answered": 0, "failed": 0}
        request = many_part_form()
        flood = [form_client(port, deadline, stats, request) for _ in range(count)]
    else:
        global PHOTO
        PHOTO = open(sys.argv[6] if len(sys.argv) > 6 else "tests/photos/id_white_01.jpg", "rb").read()
        stats = {"opened": 0, "refused": 0}
        flood = flood_of(mode, port, deadline, stats, int(sys.argv[5]) if len(sys.argv) > 5 else 0)
    await asyncio.gather(*flood)
    latencies = json.loads(prober.communicate(timeout=seconds + 10)[0])
    answered = [t for t in latencies if t is not None]
    fast = [t for t in answered if t <= 0.1]
    slowest = max(answered) * 1000 if answered else float("nan")
    flood_text = " ".join(f"{k}={v}" for k, v in sorted(stats.items()))
    print(f"RESULT mode={mode} probes={len(latencies)} answered={len(answered)} within_100ms={len(fast)} "
          f"slowest_ms={slowest:.1f} {flood_text}")


asyncio.run(main())

#!/usr/bin/env python3
"""Floods pravik-serve on loopback and probes /healthz meanwhile; every phase stops by itself.

  floods.py slow-headers PORT PROBE_PORT [SECONDS] [CONNECTIONS]
      CONNECTIONS connections (default 256) that send a header byte every 0.5 s, while /healthz on
      PROBE_PORT (the admin address) is asked every 0.25 s
  floods.py forms PORT PROBE_PORT [SECONDS] [CLIENTS]
      CLIENTS clients (default 32) posting 924 KB forms of 15,000 empty parts, while /healthz on
      PROBE_PORT is asked every 0.25 s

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
    else:
        count = int(sys.argv[5]) if len(sys.argv) > 5 else 32
        stats = {"answered": 0, "failed": 0}
        request = many_part_form()
        flood = [form_client(port, deadline, stats, request) for _ in range(count)]
    await asyncio.gather(*flood)
    latencies = json.loads(prober.communicate(timeout=seconds + 10)[0])
    answered = [t for t in latencies if t is not None]
    fast = [t for t in answered if t <= 0.1]
    slowest = max(answered) * 1000 if answered else float("nan")
    flood_text = " ".join(f"{k}={v}" for k, v in sorted(stats.items()))
    print(f"RESULT mode={mode} probes={len(latencies)} answered={len(answered)} within_100ms={len(fast)} "
          f"slowest_ms={slowest:.1f} {flood_text}")


asyncio.run(main())

#!/usr/bin/env python3
"""Figures of zarnit-studio under load and attack, from outside the server.

    bench/studio_server_bench.py BUILD_DIR

Starts BUILD_DIR/zarnit-studio on a free loopback port and prints:
  - server time per 320 x 200 preview in every mode (median of 5, from X-Server-Time and
    X-Server-Cpu-Time);
  - the server's peak resident memory while the largest accepted upload (16384 x 4096) is
    decoded and while four previews of it run at once, as the page can ask for them;
  - for each attack (gzip bomb, chunked 1 GiB, foreign Host, cross-origin post, slow headers,
    many headers): the status it got, the server's peak resident memory meanwhile, and whether
    and how fast another client was served meanwhile.
Memory is sampled from /proc/PID/status every 5 ms.
"""
import http.client
import os
import re
import select
import socket
import statistics
import struct
import subprocess
import sys
import threading
import time
import zlib

MODES = ["hires", "multicolor", "fli", "mci", "asslace", "escos-hires", "escos-multicolor"]


def png(width, height, row):
    """A PNG of `width` x `height` RGB pixels, `row(y)` giving each row's bytes."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    packer = zlib.compressobj(6)
    parts = []
    for y in range(height):
        parts.append(packer.compress(b"\x00" + row(y)))
    parts.append(packer.flush())
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", b"".join(parts)) +
            chunk(b"IEND", b""))


def photo_like(width, height):
    def row(y):
        out = bytearray(width * 3)
        for x in range(width):
            n = (x * 7919 + y * 104729) % 251
            out[3 * x] = (x * 255 // width + n // 8) & 255
            out[3 * x + 1] = (y * 255 // height + n // 5) & 255
            out[3 * x + 2] = ((x + y) * 128 // (width + height) + n // 3) & 255
        return bytes(out)
    return png(width, height, row)


def large_picture(width, height):
    # Gradients with a repeating texture: compresses well under the upload limit, yet gives
    # the fit colours to work on.
    texture = bytes((i * 37) % 256 for i in range(width * 3))
    def row(y):
        shift = (y * 3 * 5) % len(texture)
        return texture[shift:] + texture[:shift]
    return png(width, height, row)


class memory_sampler:
    def __init__(self, pid):
        self.pid = pid
        self.peak = 0
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def rss(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
        return 0

    def run(self):
        while self.running:
            try:
                self.peak = max(self.peak, self.rss())
            except OSError:
                return
            time.sleep(0.005)

    def reset(self):
        self.peak = self.rss()

    def stop(self):
        self.running = False


def mib(n):
    return f"{n / (1 << 20):.0f} MiB"


class studio:
    def __init__(self, build):
        self.process = subprocess.Popen([os.path.join(build, "zarnit-studio"), "--port", "0"],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        self.port = int(re.search(r":(\d+)/", line).group(1))
        self.memory = memory_sampler(self.process.pid)

    def request(self, method, path, body=None, headers=None, timeout=600):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        data = response.read()
        connection.close()
        return response, data

    def upload(self, name, data):
        response, body = self.request("POST", f"/api/picture?name={name}", data,
                                      {"Content-Type": "application/octet-stream"})
        if response.status != 200:
            raise SystemExit(f"upload of {name} failed: {response.status} {body!r}")
        return re.search(rb'"picture": "([0-9a-f]+)"', body).group(1).decode()

    def stop(self):
        self.memory.stop()
        self.process.terminate()
        self.process.wait()


def preview_times(server):
    picture = server.upload("photo.png", photo_like(320, 200))
    print("Server time per 320 x 200 preview (median of 5; wall clock and processor time):")
    for mode in MODES:
        wall, cpu = [], []
        for round in range(5):
            dither = ["floyd-steinberg", "bayer4", "none", "atkinson", "bayer8"][round]
            response, _ = server.request(
                "GET", f"/api/preview?picture={picture}&mode={mode}&dither={dither}")
            wall.append(float(response.getheader("X-Server-Time")))
            cpu.append(float(response.getheader("X-Server-Cpu-Time")))
        print(f"  {mode:17} {statistics.median(wall):6.1f} ms  "
              f"({statistics.median(cpu):5.1f} ms of processor time)")


def largest_upload(server):
    data = large_picture(16384, 4096)
    print(f"Largest upload: 16384 x 4096 PNG of {mib(len(data))}")
    server.memory.reset()
    start = time.monotonic()
    picture = server.upload("large.png", data)
    print(f"  upload and decoding: {time.monotonic() - start:.1f} s, "
          f"peak {mib(server.memory.peak)}")
    for count in (4, 7):
        server.memory.reset()
        results = []
        def one(mode):
            response, _ = server.request("GET", f"/api/preview?picture={picture}&mode={mode}")
            results.append(response.status)
        start = time.monotonic()
        threads = [threading.Thread(target=one, args=(mode,)) for mode in MODES[:count]]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        print(f"  {count} previews at once: statuses {sorted(results)}, "
              f"{time.monotonic() - start:.1f} s, peak {mib(server.memory.peak)}")


def raw(server, timeout=60):
    s = socket.create_connection(("127.0.0.1", server.port), timeout=timeout)
    return s


def status_of(data):
    match = re.match(rb"HTTP/1\.1 (\d+)", data)
    return int(match.group(1)) if match else None


def read_all(s):
    data = b""
    try:
        while True:
            part = s.recv(65536)
            if not part:
                break
            data += part
    except (ConnectionResetError, socket.timeout):
        pass
    return data


def send_until_answered(s, head, piece, limit):
    """Sends `head`, then `piece` again and again up to `limit` bytes or until the server
    answers; returns the bytes sent and the answer."""
    s.sendall(head)
    sent = 0
    try:
        while sent < limit:
            readable, _, _ = select.select([s], [], [], 0)
            if readable:
                break
            s.sendall(piece)
            sent += len(piece)
    except (BrokenPipeError, ConnectionResetError):
        pass
    s.settimeout(30)
    return sent, read_all(s)


def host(server):
    return f"127.0.0.1:{server.port}"


def make_bomb():
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    zeros = bytes(1 << 24)
    parts = [packer.compress(zeros) for _ in range(64)]  # 1 GiB of zeros, gzipped
    return b"".join(parts) + packer.flush()


BOMB = make_bomb()


def gzip_bomb(server):
    bomb = BOMB
    s = raw(server)
    s.sendall(f"POST /api/picture?name=bomb.png HTTP/1.1\r\nHost: {host(server)}\r\n"
              f"Content-Type: application/octet-stream\r\nContent-Encoding: gzip\r\n"
              f"Content-Length: {len(bomb)}\r\n\r\n".encode() + bomb)
    return f"{mib(len(bomb))} gzip of 1 GiB", status_of(read_all(s))


def chunked_gib(server):
    s = raw(server)
    head = (f"POST /api/picture?name=big.png HTTP/1.1\r\nHost: {host(server)}\r\n"
            f"Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n")
    piece = b"100000\r\n" + bytes(1 << 20) + b"\r\n"
    sent, answer = send_until_answered(s, head.encode(), piece, 1 << 30)
    return f"answered after {mib(sent)} sent", status_of(answer)


def foreign_host(server):
    s = raw(server)
    s.sendall(f"GET /api/palette HTTP/1.1\r\nHost: evil.example:{server.port}\r\n\r\n".encode())
    return "Host: evil.example", status_of(read_all(s))


def cross_origin_post(server):
    body = photo_like(64, 40)
    s = raw(server)
    s.sendall(f"POST /api/picture?name=x.png HTTP/1.1\r\nHost: {host(server)}\r\n"
              f"Origin: http://evil.example\r\nContent-Type: text/plain\r\n"
              f"Content-Length: {len(body)}\r\n\r\n".encode() + body)
    return "text/plain from http://evil.example", status_of(read_all(s))


def slow_headers(server):
    count = 8
    results = []
    def one():
        s = raw(server, timeout=60)
        start = time.monotonic()
        s.sendall(f"GET / HTTP/1.1\r\nHost: {host(server)}\r\nX-Slow: ".encode())
        try:
            while time.monotonic() - start < 60:
                s.send(b"a")
                s.settimeout(1)
                try:
                    if s.recv(1) == b"":
                        break
                except socket.timeout:
                    pass
        except (BrokenPipeError, ConnectionResetError):
            pass
        results.append(time.monotonic() - start)
    threads = [threading.Thread(target=one) for _ in range(count)]
    for thread in threads:
        thread.start()
    return threads, results, count


def many_headers(server):
    s = raw(server)
    head = f"GET / HTTP/1.1\r\nHost: {host(server)}\r\n".encode()
    piece = b"".join(b"X-%d: a\r\n" % i for i in range(1000))
    sent, answer = send_until_answered(s, head, piece, 1 << 30)
    return f"answered after {sent // 1024} KiB of header", status_of(answer)


def served_meanwhile(server, done):
    """Times GET / and a preview-free API call again and again until `done` is set."""
    times = []
    while not done.is_set():
        start = time.monotonic()
        response, _ = server.request("GET", "/api/palette", timeout=30)
        if response.status == 200:
            times.append((time.monotonic() - start) * 1000)
        time.sleep(0.02)
    return times


def attacks(server):
    print("Attacks, each with another client served meanwhile:")
    for name, attack in [("gzip bomb", gzip_bomb), ("chunked 1 GiB", chunked_gib),
                         ("foreign Host", foreign_host), ("cross-origin post", cross_origin_post),
                         ("slow headers", None), ("many headers", many_headers)]:
        server.memory.reset()
        done = threading.Event()
        served = []
        other = threading.Thread(target=lambda: served.extend(served_meanwhile(server, done)))
        other.start()
        start = time.monotonic()
        if attack is None:
            threads, results, count = slow_headers(server)
            for thread in threads:
                thread.join()
            detail = (f"{count} clients sending a header byte at a time, dropped after "
                      f"{min(results):.1f}-{max(results):.1f} s")
            status = "dropped"
        else:
            detail, status = attack(server)
        time.sleep(0.2)
        done.set()
        other.join()
        worst = f"{max(served):.0f} ms" if served else "none served"
        print(f"  {name:18} status {status}; {detail}; {time.monotonic() - start:.1f} s; "
              f"peak {mib(server.memory.peak)}; other client served {len(served)} times, "
              f"slowest {worst}")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    server = studio(sys.argv[1])
    try:
        print(f"zarnit-studio on port {server.port}, {mib(server.memory.rss())} at start")
        preview_times(server)
        attacks(server)
        largest_upload(server)
    finally:
        server.stop()


if __name__ == "__main__":
    main()

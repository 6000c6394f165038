#!/usr/bin/python3
"""A network's round trip on the loopback, for the publishing benchmark.

Listens on LISTEN at each of the given ports and forwards every connection
to the same port at TARGET, holding back whatever passes in either direction
by DELAY milliseconds (so a round trip costs twice that), without limiting
the bandwidth: bytes are queued with the time they may leave, not sent one
delay after another. A new connection first waits one round trip, as the
handshake would. The FTP server behind it names LISTEN in its passive
replies (a masquerade address), so control and data connections both come
through here; the proxy never reads what passes, so TLS works unchanged.

    delay_proxy.py --listen 127.0.0.1 --target 127.0.0.2 --delay-ms 25 \
                   --ports 21000,21010-21024
"""
import argparse
import asyncio
import signal
import socket
import sys

p = argparse.ArgumentParser()
p.add_argument('--listen', required=True)
p.add_argument('--target', required=True)
p.add_argument('--delay-ms', type=float, required=True)
p.add_argument('--ports', required=True, help='comma-separated ports and ranges')
p.add_argument('--trace', default='',
               help='append what passes on the first port (plain FTP) to FILE, with times')
args = p.parse_args()
DELAY = args.delay_ms / 1000.0
CHUNK = 256 * 1024
QUEUED = 64  # chunks in flight per direction before reading waits


def parse_ports(text):
    ports = []
    for part in text.split(','):
        if '-' in part:
            lo, hi = (int(x) for x in part.split('-'))
            ports.extend(range(lo, hi + 1))
        elif part:
            ports.append(int(part))
    return ports


TRACE = open(args.trace, 'a', buffering=1) if args.trace else None
START = None


def trace(tag, data):
    if TRACE and data:
        now = asyncio.get_running_loop().time()
        for line in data.decode('latin-1').splitlines():
            TRACE.write('%9.3f %s %s\n' % (now - START, tag, line[:120]))


async def pump(reader, writer, tag=None):
    """Copies one direction with the delay, then half-closes it."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue(QUEUED)

    async def read():
        try:
            while True:
                data = await reader.read(CHUNK)
                await queue.put((loop.time() + DELAY, data))
                if not data:
                    return
        except (ConnectionError, OSError):
            await queue.put((loop.time() + DELAY, None))

    async def write():
        try:
            while True:
                due, data = await queue.get()
                wait = due - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                if data is None:  # reset: pass it on
                    writer.transport.abort()
                    return
                if not data:
                    if writer.can_write_eof():
                        writer.write_eof()
                    return
                if tag:
                    trace(tag, data)
                writer.write(data)
                await writer.drain()
        except (ConnectionError, OSError):
            return

    reading = asyncio.ensure_future(read())
    try:
        await write()
    finally:
        reading.cancel()


async def handle(client_reader, client_writer, port):
    await asyncio.sleep(2 * DELAY)  # the handshake's round trip
    try:
        server_reader, server_writer = await asyncio.open_connection(args.target, port)
    except OSError:
        client_writer.transport.abort()
        return
    for w in (client_writer, server_writer):
        sock = w.get_extra_info('socket')
        if sock is not None:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    name = None
    if TRACE is not None and port == FIRST:
        name = 'c%d' % (client_writer.get_extra_info('peername')[1])
    await asyncio.gather(pump(client_reader, server_writer, name and name + ' >'),
                         pump(server_reader, client_writer, name and name + ' <'),
                         return_exceptions=True)
    for w in (client_writer, server_writer):
        w.close()


FIRST = parse_ports(args.ports)[0]


async def main():
    global START
    START = asyncio.get_running_loop().time()
    servers = []
    for port in parse_ports(args.ports):
        servers.append(await asyncio.start_server(
            lambda r, w, port=port: handle(r, w, port), args.listen, port, reuse_address=True))
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for s in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(s, stop.set)
    print('ready', flush=True)
    await stop.wait()


if __name__ == '__main__':
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)

"""A server that goes silent: on 127.0.0.1:PORT it forwards each connection to 127.0.0.1:TARGET,
except while the file FLAG exists, when it takes connections and never answers them.
Usage: silent_server.py PORT TARGET FLAG"""
import asyncio
import os
import sys

port, target, flag = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]


async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    except OSError:
        pass
    finally:
        writer.close()


async def handle(reader, writer):
    if os.path.exists(flag):
        try:
            while await reader.read(65536):  # the request is taken; no answer comes
                pass
        except OSError:
            pass
        return
    try:
        upstream_reader, upstream_writer = await asyncio.open_connection("127.0.0.1", target)
    except OSError:
        writer.close()
        return
    await asyncio.gather(pipe(reader, upstream_writer), pipe(upstream_reader, writer))


async def main():
    server = await asyncio.start_server(handle, "127.0.0.1", port)
    async with server:
        await server.serve_forever()


asyncio.run(main())

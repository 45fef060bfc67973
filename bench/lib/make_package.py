#!/usr/bin/env python3
"""Writes an export-like package folder of about <megabytes> MB: mostly incompressible media
(JPEG-like pictures and a few videos of random bytes) plus some compressible text."""
import json
import os
import random
import sys

folder, megabytes = sys.argv[1], int(sys.argv[2])
rng = random.Random(42)
os.makedirs(os.path.join(folder, "assets"), exist_ok=True)
os.makedirs(os.path.join(folder, "ai-bot-plugin", "src"), exist_ok=True)
written = 0
target = megabytes * 1024 * 1024


def write(name, data):
    global written
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    written += len(data)


words = "scene hotspot panorama lobby kitchen garden view yaw pitch fov area tour guide".split()
text = " ".join(rng.choice(words) for _ in range(3_000_000)).encode()
write("index.html", b"<!doctype html><html><body><script>" + text[: 8 * 1024 * 1024] + b"</script></body></html>")
write("my-tour.json", json.dumps({"name": "Bench tour", "scenes": [{"id": f"scene-{i}", "name": rng.choice(words)} for i in range(20000)]}).encode())
write("ai-bot-plugin/src/config.js", b"export default " + text[:200_000] + b";")

videos = 3
for i in range(videos):
    write(f"assets/asset-video-{i}-walkthrough.mp4", os.urandom(120 * 1024 * 1024))
i = 0
while written < target:
    size = rng.randint(2, 8) * 1024 * 1024
    write(f"assets/asset-panorama-{i}-room.jpg", b"\xff\xd8\xff\xe0" + os.urandom(size) + b"\xff\xd9")
    i += 1
print(f"{written // (1024 * 1024)} MB in {i + videos + 3} files")

import { crc32, deflateSync } from "node:zlib";
import { encode } from "jpeg-js";
import { describe, expect, it } from "vitest";
import { panoramaProblem } from "./panoramaCheck";

function jpeg(width: number, height: number): Buffer {
  const data = Buffer.alloc(width * height * 4, 128);
  return encode({ width, height, data }, 85).data;
}

function png(width: number, height: number): Buffer {
  const chunk = (type: string, body: Buffer) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, "latin1");
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const rows = Buffer.alloc(height * (1 + width * 3), 200);
  for (let y = 0; y < height; y += 1) rows[y * (1 + width * 3)] = 0;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

function damaged(bytes: Buffer, at: number): Buffer {
  const copy = Buffer.from(bytes);
  copy[at] ^= 0xff;
  return copy;
}

describe("panoramaProblem", () => {
  const goodJpeg = jpeg(64, 32);
  const goodPng = png(16, 8);
  it.each([
    ["a JPEG", goodJpeg, false, null],
    ["a PNG", goodPng, false, null],
    ["an MP4 video", Buffer.from("\0\0\0\x18ftypisom\0\0\0\0", "latin1"), true, null],
    ["a JPEG cut in half", goodJpeg.subarray(0, goodJpeg.length >> 1), false, "cut short"],
    ["a JPEG with no frame header", Buffer.from([0xff, 0xd8, 0xff, 0xd9, 0, 0, 0, 0, 0, 0, 0, 0]), false, "no picture size"],
    ["a PNG with damaged data", damaged(goodPng, goodPng.length - 20), false, "damaged"],
    ["a PNG cut short", goodPng.subarray(0, 40), false, "cut short"],
    ["an empty file", Buffer.alloc(0), false, "empty"],
    ["a text file", Buffer.from("not a picture at all"), false, "not a JPEG, PNG"],
    ["a picture as a video panorama", goodJpeg, true, "not an MP4"],
  ])("%s", (_what, bytes, isVideo, problem) => {
    const found = panoramaProblem(bytes, isVideo);
    if (problem === null) expect(found).toBeNull();
    else expect(found).toContain(problem);
  });
});

import { decode as decodeJpeg, encode as encodeJpeg } from "jpeg-js";
import { describe, expect, it } from "vitest";
import { createNodePictureWork, drawScaled, type RgbaPicture } from "./nodePictures";

/** A picture whose left half is one colour and right half another. */
function halves(width: number, height: number, left: number[], right: number[]): RgbaPicture {
  const data = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set([...(x < width / 2 ? left : right), 255], (y * width + x) * 4);
  return { width, height, data, close: () => undefined };
}

const RED = [220, 30, 30];
const BLUE = [30, 30, 220];

function decoded(dataUrl: string) {
  return decodeJpeg(Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64"), { useTArray: true, formatAsRGBA: true });
}

function pixel(picture: { width: number; data: Uint8Array }, x: number, y: number): number[] {
  const p = (y * picture.width + x) * 4;
  return [picture.data[p], picture.data[p + 1], picture.data[p + 2]];
}

const near = (a: number[], b: number[]) => Math.max(...a.map((v, i) => Math.abs(v - b[i]))) <= 24;

describe("picture work without a page", () => {
  const jpegOf = (picture: RgbaPicture) => new Uint8Array(encodeJpeg({ width: picture.width, height: picture.height, data: picture.data }, 95).data);
  const work = createNodePictureWork((address) => {
    if (address === "big") return jpegOf(halves(400, 200, RED, BLUE));
    if (address === "png") return new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 0]);
    throw new Error("outside the project");
  });

  it("averages the source pixels each target pixel covers", () => {
    const source: RgbaPicture = { width: 2, height: 2, data: new Uint8Array([0, 0, 0, 255, 100, 40, 8, 255, 200, 80, 16, 255, 100, 40, 8, 255]), close: () => undefined };
    const target = new Uint8Array(4);
    drawScaled(source, { x: 0, y: 0, width: 2, height: 2 }, target, 1, 1, { x: 0, y: 0, width: 1, height: 1 });
    expect([...target]).toEqual([100, 40, 8, 255]);
  });

  it("scales to the asked size and keeps each half's colour", async () => {
    const picture = await work.decodePicture("big");
    expect([picture.width, picture.height]).toEqual([400, 200]);
    const small = decoded(work.resizedJpeg(picture, 100, 50, 0.85));
    expect([small.width, small.height]).toEqual([100, 50]);
    expect(near(pixel(small, 10, 25), RED)).toBe(true);
    expect(near(pixel(small, 90, 25), BLUE)).toBe(true);
  });

  it("makes a 320 x 180 thumbnail joined across the seam", async () => {
    const picture = await work.decodePicture("big");
    // Facing yaw 90 the crop is centred on column 0: the picture's right edge (blue) left of the middle,
    // its left edge (red) right of it.
    const thumbnail = decoded(work.panoramaThumbnail(picture, 90, 0));
    expect([thumbnail.width, thumbnail.height]).toEqual([320, 180]);
    expect(near(pixel(thumbnail, 40, 90), BLUE)).toBe(true);
    expect(near(pixel(thumbnail, 280, 90), RED)).toBe(true);
    const cover = decoded(work.pictureThumbnail(picture));
    expect([cover.width, cover.height]).toEqual([320, 180]);
  });

  it.each([
    ["png", false, "Could not decode image"],
    ["elsewhere", false, "Could not decode image"],
    ["big", true, "Could not decode video"],
  ])("%s (video %s) fails with %s", async (address, video, message) => {
    await expect(work.decodePicture(address, video)).rejects.toThrow(message);
  });
});

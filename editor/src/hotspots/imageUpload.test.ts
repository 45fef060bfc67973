import { describe, expect, it } from "vitest";
import { isUsableImage } from "./imageUpload";

describe("marker image check", () => {
  it.each([
    ["logo.png", "image/png", true],
    ["logo.svg", "image/svg+xml", true],
    ["chair.glb", "image/png", false],
    ["notes.pdf", "application/pdf", false],
    ["blank", "", false],
  ])("%s (%s) usable: %s", (name, type, usable) => {
    expect(isUsableImage({ name, type })).toBe(usable);
  });
});

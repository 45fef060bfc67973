import { describe, expect, it } from "vitest";
import { assetsLabel, formatUpdatedAt, scenesLabel } from "./projectListFormat";

describe("project list wording", () => {
  it.each([
    [0, "0 scenes"],
    [1, "1 scene"],
    [12, "12 scenes"],
  ])("%i scenes reads %s", (count, text) => expect(scenesLabel(count)).toBe(text));

  it.each([
    [0, "0 assets"],
    [1, "1 asset"],
    [2, "2 assets"],
  ])("%i assets reads %s", (count, text) => expect(assetsLabel(count)).toBe(text));

  it("tells an unknown time, today's time, and older dates apart", () => {
    const now = new Date(2026, 11, 18, 15, 0, 0);
    expect(formatUpdatedAt(0, now)).toBe("never saved");
    expect(formatUpdatedAt(new Date(2026, 11, 18, 9, 30).getTime() / 1000, now)).toMatch(/^today /);
    expect(formatUpdatedAt(new Date(2025, 0, 2).getTime() / 1000, now)).toMatch(/2025/);
  });
});

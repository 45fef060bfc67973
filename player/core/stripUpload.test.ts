import { describe, expect, it } from "vitest";
import { planStrips, STRIP_BYTES, StripSchedule } from "./stripUpload";

function drain<K>(schedule: StripSchedule<K>): string[] {
  const taken: string[] = [];
  for (let next = schedule.next(); next; next = schedule.next()) taken.push(`${String(next.key)}@${next.strip.y}+${next.strip.rows}${next.last ? " last" : ""}`);
  return taken;
}

describe("strip plan", () => {
  it.each([
    // width, height, budget: strips, rows in each but the last, rows in the last
    { width: 4096, height: 2048, budget: STRIP_BYTES, count: 8, rows: 256, lastRows: 256 },
    { width: 8192, height: 4096, budget: STRIP_BYTES, count: 32, rows: 128, lastRows: 128 },
    { width: 6144, height: 3072, budget: STRIP_BYTES, count: 19, rows: 170, lastRows: 12 },
    { width: 4096, height: 100, budget: STRIP_BYTES, count: 1, rows: 100, lastRows: 100 },
    // A row wider than the budget still goes a row at a time.
    { width: 4096, height: 3, budget: 1000, count: 3, rows: 1, lastRows: 1 },
  ])("covers $width x $height in $count strips", ({ width, height, budget, count, rows, lastRows }) => {
    const strips = planStrips(width, height, budget);
    expect(strips).toHaveLength(count);
    // Top to bottom, each starting where the one before ended, together exactly the picture.
    let y = 0;
    for (const strip of strips) {
      expect(strip.y).toBe(y);
      expect(strip.rows * width * 4 <= budget || strip.rows === 1).toBe(true);
      y += strip.rows;
    }
    expect(y).toBe(height);
    expect(strips.slice(0, -1).every((strip) => strip.rows === rows)).toBe(true);
    expect(strips.at(-1)!.rows).toBe(lastRows);
  });

  it.each([
    [0, 2048],
    [4096, 0],
    [Number.NaN, 10],
  ])("plans nothing for a %s x %s picture", (width, height) => {
    expect(planStrips(width, height)).toEqual([]);
  });
});

describe("strip schedule", () => {
  const budget = 4 * 10 * 2; // two rows of a 10-wide picture per strip

  it("serves a waited-for picture before pictures uploaded ahead of need, each top to bottom", () => {
    const schedule = new StripSchedule<string>();
    schedule.add("preload", 10, 5, false, budget);
    schedule.add("other", 10, 2, false, budget);
    // The first strip of the preload is out when the shown scene's picture is asked for.
    expect(schedule.next()).toEqual({ key: "preload", strip: { y: 0, rows: 2 }, last: false });
    schedule.add("swap", 10, 4, true, budget);
    expect(drain(schedule)).toEqual(["swap@0+2", "swap@2+2 last", "preload@2+2", "preload@4+1 last", "other@0+2 last"]);
    expect(schedule.has("preload")).toBe(false);
  });

  it("hurries a picture already on its way without starting it again, behind pictures waited for earlier", () => {
    const schedule = new StripSchedule<string>();
    schedule.add("a", 10, 4, true, budget);
    schedule.add("b", 10, 4, false, budget);
    expect(schedule.next()).toEqual({ key: "a", strip: { y: 0, rows: 2 }, last: false });
    schedule.add("c", 10, 2, false, budget);
    schedule.add("c", 10, 2, true, budget);
    schedule.add("b", 10, 4, true, budget);
    expect(drain(schedule)).toEqual(["a@2+2 last", "c@0+2 last", "b@0+2", "b@2+2 last"]);
  });

  it("drops the rest of a picture that is called off (its scene left and its texture let go)", () => {
    const schedule = new StripSchedule<string>();
    schedule.add("left", 10, 6, true, budget);
    schedule.add("next", 10, 2, false, budget);
    schedule.next();
    expect(schedule.cancel("left")).toBe(true);
    expect(schedule.cancel("left")).toBe(false);
    expect(drain(schedule)).toEqual(["next@0+2 last"]);
    schedule.add("x", 10, 2, false, budget);
    schedule.add("y", 10, 2, false, budget);
    expect(schedule.clear()).toEqual(["x", "y"]);
    expect(schedule.next()).toBeNull();
  });
});

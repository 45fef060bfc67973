import { describe, expect, it } from "vitest";
import { PAGE_IDS } from "./elementIds";
import { playerBodyMarkup } from "./markup";

describe("page element ids", () => {
  it("are written once each by the markup, all of them and no others, with or without the badge", () => {
    for (const removeBranding of [false, true]) {
      const written = [...playerBodyMarkup({ removeBranding }).matchAll(/\sid="([^"]*)"/g)].map((match) => match[1]);
      const expected = Object.values(PAGE_IDS).filter((id) => !(removeBranding && id === PAGE_IDS.poweredByBadge));
      expect(new Set(written).size).toBe(written.length);
      expect([...written].sort()).toEqual([...expected].sort());
    }
    for (const [key, id] of Object.entries(PAGE_IDS)) expect(id).toBe(key);
  });
});

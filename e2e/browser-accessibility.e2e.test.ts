// Text contrast of the editor in both looks, checked by axe-core in headless Chromium: the first
// screen, the project browser and an open dialog, at the smallest supported window size.
import { createRequire } from "node:module";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { editorBrowser, openEditor } from "./support/browser";

const axeSource = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

const web = editorBrowser();

// Each element whose text falls short of WCAG AA contrast, with what axe measured.
async function contrastProblems(page: Page): Promise<string[]> {
  await page.addScriptTag({ path: axeSource });
  return page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run(context: Document, options: object): Promise<{ violations: { nodes: { target: string[]; any: { message: string }[] }[] }[] }> } }).axe;
    const result = await axe.run(document, { runOnly: { type: "rule", values: ["color-contrast"] }, resultTypes: ["violations"] });
    return result.violations.flatMap((v) => v.nodes.map((n) => `${n.target.join(" ")}: ${n.any[0]?.message ?? ""}`));
  });
}

describe("browser mode: contrast", () => {
  it.each(["dark", "light"] as const)("meets AA text contrast in the %s look", async (theme) => {
    const { page, context } = await openEditor(web.browser, web.server.url, { colorScheme: theme, viewport: { width: 1024, height: 720 } });
    try {
      await page.waitForSelector(".app-shell");
      expect(await contrastProblems(page)).toEqual([]);

      await page.click('.nav-item:has-text("Projects")');
      await page.waitForSelector(".project-browser");
      expect(await contrastProblems(page)).toEqual([]);

      // The guard dialog over unsaved changes, with its three answers.
      await page.click(".project-title");
      await page.fill('input[aria-label="Rename project"]', "Contrast check");
      await page.keyboard.press("Enter");
      await page.getByRole("button", { name: "New", exact: true }).click();
      await page.waitForSelector("#confirm-title");
      // The dialog fades in: its colours are measured once every finite animation has run out (a busy
      // machine may take longer than the fade's own 200 ms).
      await page.waitForFunction(() =>
        document.getAnimations().every((animation) => animation.playState !== "running" || animation.effect?.getTiming().iterations === Infinity),
      );
      expect(await contrastProblems(page)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

// Accessibility checks with axe-core, injected into the page under test only.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "playwright-core";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

/** The critical and serious axe-core findings in the page, or only within `selector`, as "rule: targets". */
export async function seriousAxeViolations(page: Page, selector?: string): Promise<string[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(async (context) => {
    const run = await (window as any).axe.run(context ?? document, { resultTypes: ["violations"] });
    return run.violations
      .filter((v: any) => v.impact === "critical" || v.impact === "serious")
      .map((v: any) => `${v.id}: ${v.nodes.map((n: any) => n.target.join(" ")).join(", ")}`);
  }, selector);
}

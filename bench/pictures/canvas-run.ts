// Opens the benchmark page in headless Chromium and runs the canvas picture work over the pictures of
// a folder (served over http, as the editor reads them); prints the seconds the page measured.
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { launchChromium } from "../../e2e/fixtures/playerBrowser";
import { startStaticServer } from "../../e2e/fixtures/staticServer";

const folder = process.argv[2];
const files = readdirSync(join(folder, "assets")).filter((f) => f.endsWith(".jpg")).sort();
const server = await startStaticServer(folder);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}page.html`);
  const seconds = await page.evaluate(
    ([urls, sizes]) => (window as unknown as { runCanvas: (u: string[], s: number[]) => Promise<number> }).runCanvas(urls, sizes),
    [files.map((f) => `${server.url}assets/${f}`), files.map((f) => statSync(join(folder, "assets", f)).size)] as const,
  );
  console.log(`seconds=${seconds.toFixed(3)}`);
} finally {
  await browser.close();
  await server.close();
}

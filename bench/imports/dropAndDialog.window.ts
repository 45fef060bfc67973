// Imports of a large file in the real window, against `cp` of the same file in the same run: a file
// dragged from another application onto the explorer, and the same file chosen in the native file
// dialog. Prints throughput ratios and how much the host and web processes grew.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, expect, it } from "vitest";
import { startDesktopApp, type DesktopApp } from "../../e2e/support/desktop";
import { dragWithMouse, findWindow, mainWindows, startDragSource, windowOrigin } from "../../e2e/support/x11";

const megabytes = Number(process.env.BENCH_IMPORT_MB ?? 1024);
const home = mkdtempSync(join(tmpdir(), "orbisk-bench-window-imports-"));
const env = { HOME: home, XDG_CONFIG_HOME: join(home, ".config"), XDG_CACHE_HOME: join(home, ".cache"), XDG_DATA_HOME: join(home, ".local/share") };
const assets = join(home, "Documents", "Orbisk Studio", "Projects", "orbisk-studio-showcase", "assets");
afterAll(() => rmSync(home, { recursive: true, force: true }));

const seconds = (start: bigint) => Number(process.hrtime.bigint() - start) / 1e9;
const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

// Resident and peak memory (MB) of the window's process and its web processes.
function memory(): { rss: number; peak: number; each: string } {
  const host = execFileSync("pgrep", ["-n", "-f", "orbisk-studio --automation"], { encoding: "utf8" }).trim();
  const children = execFileSync("pgrep", ["-P", host], { encoding: "utf8" }).trim().split("\n").filter(Boolean);
  let rss = 0;
  let peak = 0;
  const each: string[] = [];
  for (const pid of [host, ...children]) {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    const own = Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024;
    rss += Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024;
    peak += own;
    each.push(`${/Name:\s+(\S+)/.exec(status)?.[1]} ${own.toFixed(0)}`);
  }
  return { rss, peak, each: each.join(", ") };
}

// Waits until an asset whose stored name ends with `suffix` has all its bytes.
async function arrived(suffix: string, size: number): Promise<void> {
  for (;;) {
    const name = readdirSync(assets, { withFileTypes: true }).find((entry) => entry.name.endsWith(suffix))?.name;
    if (name && statSync(join(assets, name)).size === size) return;
    await pause(5);
  }
}

async function clickButton(a: DesktopApp, label: string) {
  await a.page.execute(
    `[...document.querySelectorAll('button')].find((e) => e.textContent.trim() === arguments[0] || e.getAttribute('aria-label') === arguments[0]).click();`,
    [label],
  );
}

it(`imports a ${megabytes} MB file dropped on the window and chosen in the dialog`, async () => {
  const pictures = join(home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  const dropped = join(pictures, "Long walk.mp4");
  const chosen = join(pictures, "Long ride.mp4");
  execFileSync("bash", ["-c", `head -c ${megabytes * 1048576} /dev/urandom > "${dropped}" && cp "${dropped}" "${chosen}" && cat "${dropped}" "${chosen}" > /dev/null`]);
  const size = statSync(dropped).size;

  let start = process.hrtime.bigint();
  execFileSync("cp", [dropped, join(home, "copy.bin")]);
  const cp = seconds(start);
  rmSync(join(home, "copy.bin"));

  const a = await startDesktopApp({ env });
  try {
    await a.page.click(await a.page.findElement('button[title="Open project explorer"]'));
    await a.waitFor("section.area-group");
    await clickButton(a, "Save project");
    await expect.poll(() => statSync(join(assets, ".."), { throwIfNoEntry: false })?.isDirectory() ?? false, { timeout: 20_000 }).toBe(true);
    mkdirSync(assets, { recursive: true });
    const before = memory();

    const drag = await startDragSource([dropped]);
    const origin = windowOrigin(mainWindows()[0]);
    const zone = await a.page.execute<{ x: number; y: number }>(
      `const box = document.querySelector("section.area-group").getBoundingClientRect();
       return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + Math.min(40, box.height / 2)) };`,
    );
    await dragWithMouse(drag.grip, { x: origin.x + zone.x, y: origin.y + zone.y });
    start = process.hrtime.bigint();
    await arrived("Long_walk.mp4", size);
    const drop = seconds(start);
    drag.process.kill();

    await clickButton(a, "Add scene");
    await a.waitFor(".context-menu");
    await clickButton(a, "Upload 360 photo");
    let dialog = "";
    while (!(dialog = findWindow("^Choose 360 photos or videos$"))) await pause(100);
    await pause(500);
    execFileSync("xdotool", ["windowfocus", "--sync", dialog]);
    execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
    execFileSync("xdotool", ["type", "--delay", "10", chosen]);
    await pause(300);
    execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
    start = process.hrtime.bigint();
    await arrived("Long_ride.mp4", size);
    const dialogSeconds = seconds(start);
    const after = memory();
    console.log(`peaks before: ${before.each}; after: ${after.each}`);

    const ratio = (s: number) => `${(cp / s).toFixed(2)}x`;
    console.log(`Window imports of a ${megabytes} MB file`);
    console.log(`cp:      ${cp.toFixed(2)} s`);
    console.log(`dropped: ${drop.toFixed(2)} s | ${ratio(drop)} of cp (goal >= 0.2x)`);
    console.log(`dialog:  ${dialogSeconds.toFixed(2)} s | ${ratio(dialogSeconds)} of cp (goal >= 0.8x; timed from the dialog's Return)`);
    // The high-water marks before the imports include start-up; what the imports added is the rise.
    console.log(`memory:  host and web processes ${before.rss.toFixed(0)} MB resident before; peak ${before.peak.toFixed(0)} MB before, ${after.peak.toFixed(0)} MB after (growth ${(after.peak - before.peak).toFixed(0)} MB, goal < 200 MB)`);
  } finally {
    await a.close();
  }
});

// A panorama imported in the real window shows in the panorama view: the picture the host copied
// into the project is what the view draws, in the colours of the directions it faces.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { hexToRgb, PALETTE_A, writePanorama } from "./fixtures/panoramas";
import { chooseInFileDialog } from "./support/x11";
import { homeEnv, startDesktopApp, type DesktopApp } from "./support/desktop";

const home = mkdtempSync(join(tmpdir(), "orbisk-panorama-home-"));
const env = homeEnv(home);
let app: DesktopApp | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
});
afterAll(async () => {
  await new Promise((r) => setTimeout(r, 1000));
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
});

// The colours the view's canvas shows at yaw offsets from its centre (on the horizon).
const viewColours = (a: DesktopApp, yaws: number[]) =>
  a.page.execute<number[][] | null>(
    `const canvas = document.querySelector('.panorama-canvas canvas');
     if (!canvas || !canvas.width) return null;
     const copy = document.createElement('canvas');
     copy.width = canvas.width; copy.height = canvas.height;
     const context = copy.getContext('2d');
     context.drawImage(canvas, 0, 0);
     const vertical = Math.tan((75 * Math.PI) / 360);
     const aspect = canvas.width / canvas.height;
     return arguments[0].map((yaw) => {
       const x = Math.round(canvas.width / 2 + (canvas.width / 2) * Math.tan((yaw * Math.PI) / 180) / (vertical * aspect));
       return [...context.getImageData(x, Math.round(canvas.height / 2), 1, 1).data.slice(0, 3)];
     });`,
    [yaws],
  );

const near = (got: number[] | undefined, want: number[]) => !!got && got.every((value, i) => Math.abs(value - want[i]) <= 40);

describe("desktop window: the panorama view", () => {
  it("shows an imported panorama in the view, facing the starting direction", async () => {
    const sources = join(home, "Pictures");
    execFileSync("mkdir", ["-p", sources]);
    const jpeg = join(sources, "Quay.jpg");
    writePanorama(jpeg, 2048, 1024, PALETTE_A);

    const a = (app = await startDesktopApp({ env }));
    await expect.poll(() => a.text(".project-title-text"), { timeout: 15_000 }).toBe("Orbisk Studio Showcase");
    await a.page.click(await a.page.findElement('button[title="Open project explorer"]'));
    await a.waitFor(".scene-panel .scene-card");
    await a.clickButton("Add scene");
    await a.waitFor(".context-menu");
    await a.clickButton("Upload 360 photo");
    await chooseInFileDialog("Choose 360 photos or videos", jpeg);
    await expect.poll(() => a.text(".scene-card.active .scene-card-name"), { timeout: 20_000 }).toBe("Quay");

    // The view loads the copied picture: no error, the imported watermark, the starting view's compass.
    await expect.poll(() => a.text(".scene-watermark"), { timeout: 20_000 }).toBe("Imported 360 Panorama");
    await expect.poll(() => a.page.execute<boolean>("return !document.querySelector('.panorama-load-state');"), { timeout: 20_000 }).toBe(true);
    expect(await a.text(".compass-chip")).toBe("0 deg");
    // Facing yaw 0: the band from yaw 0 to 45 on the right of the centre, the one from -45 to 0 on its left.
    const right = hexToRgb(PALETTE_A.bands[6]);
    const left = hexToRgb(PALETTE_A.bands[5]);
    await expect
      .poll(async () => {
        const [l, r] = (await viewColours(a, [-20, 20])) ?? [];
        return near(l, left) && near(r, right);
      }, { timeout: 20_000 })
      .toBe(true);
    if (process.env.ORBISK_SCREENSHOTS) writeFileSync(join(process.env.ORBISK_SCREENSHOTS, "desktop-panorama.png"), await a.page.screenshotPng());
  });
});

// The welcome page's little-planet preview in the real desktop window, from a panorama that the
// window loads through the file-address scheme (another origin than the editor's page).
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { startDesktopApp, type DesktopApp } from "./support/desktop";
import { pngRow } from "./support/pageMedia";

let app: DesktopApp | undefined;
const home = mkdtempSync(join(tmpdir(), "orbisk-settings-home-"));
afterAll(async () => {
  await app?.close();
  await new Promise((r) => setTimeout(r, 500));
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
});

describe("desktop window: settings", () => {
  it("makes the little planet from a panorama in the project folder", async () => {
    const folder = join(home, "Documents", "Orbisk Studio", "Projects", "planet-tour");
    mkdirSync(join(folder, "assets"), { recursive: true });
    // A panorama of sky over ground: 8 x 1 pixels is enough for the mapping.
    writeFileSync(join(folder, "assets", "pano.png"), pngRow([[200, 30, 30], [200, 30, 30], [200, 30, 30], [200, 30, 30], [30, 30, 200], [30, 30, 200], [30, 30, 200], [30, 30, 200]]));
    const now = new Date().toISOString();
    writeFileSync(
      join(folder, "project.json"),
      JSON.stringify({
        schemaVersion: 1,
        id: "project-planet",
        name: "Planet tour",
        createdAt: now,
        updatedAt: now,
        scenes: [{ id: "scene-1", name: "Roof", panoramaAssetId: "asset-pano", hotspots: [] }],
        assets: [{ id: "asset-pano", name: "pano.png", kind: "panorama", mimeType: "image/png", relativePath: "assets/pano.png" }],
        floorplans: [],
        settings: {},
        welcomePage: { enabled: true, themeId: "planet", title: "", subtitle: "", buttonLabel: "Enter Tour" },
      }),
    );
    app = await startDesktopApp({
      env: { HOME: home, XDG_CONFIG_HOME: join(home, ".config"), XDG_CACHE_HOME: join(home, ".cache"), XDG_DATA_HOME: join(home, ".local/share") },
    });
    await expect.poll(() => app!.page.execute<string | null>("return document.querySelector('.project-title-text')?.textContent ?? null;"), { timeout: 20_000 }).toBe("Planet tour");
    await app.page.execute(`[...document.querySelectorAll('.nav-item')].find((e) => e.textContent.trim() === 'Settings').click();`);
    await app.waitFor('.settings-nav-item[data-section="welcome"]');
    await app.page.execute(`document.querySelector('.settings-nav-item[data-section="welcome"]').click();`);
    await app.waitFor(".welcome-preview.welcome-theme-planet");
    // The planet is drawn from the canvas's pixels; a tainted canvas would leave none.
    await app.waitFor(".welcome-planet", 20_000);
    const src = await app.page.execute<string>("return document.querySelector('.welcome-planet').src;");
    expect(src.startsWith("data:image/jpeg;base64,")).toBe(true);
  });
});

// The welcome page's little-planet preview in the real desktop window, from a panorama that the
// window loads through the file-address scheme (another origin than the editor's page).
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { homeEnv, startDesktopApp, type DesktopApp } from "./support/desktop";
import { pngRow } from "./support/pageMedia";

let app: DesktopApp | undefined;
const home = mkdtempSync(join(tmpdir(), "orbisk-settings-home-"));
afterAll(async () => {
  await app?.close();
  await new Promise((r) => setTimeout(r, 500));
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
});

function writeProject(folder: string, name: string, extra: object) {
  const now = new Date().toISOString();
  writeFileSync(
    join(folder, "project.json"),
    JSON.stringify({
      schemaVersion: 1,
      id: `project-${name}`,
      name,
      createdAt: now,
      updatedAt: now,
      scenes: [{ id: "scene-1", name: "Roof", panoramaAssetId: "asset-pano", hotspots: [] }],
      assets: [{ id: "asset-pano", name: "pano.png", kind: "panorama", mimeType: "image/png", relativePath: "assets/pano.png" }],
      floorplans: [],
      settings: {},
      ...extra,
    }),
  );
}

describe("desktop window: settings and maps", () => {
  it("makes the little planet from a panorama in the project folder", async () => {
    const folder = join(home, "Documents", "Orbisk Studio", "Projects", "planet-tour");
    mkdirSync(join(folder, "assets"), { recursive: true });
    // A panorama of sky over ground: 8 x 1 pixels is enough for the mapping.
    writeFileSync(join(folder, "assets", "pano.png"), pngRow([[200, 30, 30], [200, 30, 30], [200, 30, 30], [200, 30, 30], [30, 30, 200], [30, 30, 200], [30, 30, 200], [30, 30, 200]]));
    writeProject(folder, "Planet tour", { welcomePage: { enabled: true, themeId: "planet", title: "", subtitle: "", buttonLabel: "Enter Tour" } });
    app = await startDesktopApp({
      env: homeEnv(home),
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

  it("adds no map when the floor plan cannot be copied into the project, and says so", async () => {
    // A project whose assets folder cannot be made (a file is in its way): every copy fails.
    const folder = join(home, "Documents", "Orbisk Studio", "Projects", "blocked-tour");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "assets"), "not a folder");
    writeProject(folder, "Blocked tour", { siteMap: { mode: "custom", themeId: "blueprint" } });
    await app!.close();
    app = await startDesktopApp({
      env: homeEnv(home),
    });
    await expect.poll(() => app!.page.execute<string | null>("return document.querySelector('.project-title-text')?.textContent ?? null;"), { timeout: 20_000 }).toBe("Blocked tour");
    await app.page.execute(`[...document.querySelectorAll('.nav-item')].find((e) => e.textContent.trim() === 'Maps').click();`);
    await app.waitFor('input[data-input="floorplan"]');
    await app.page.execute(
      `const input = document.querySelector('input[data-input="floorplan"]');
       const files = new DataTransfer();
       files.items.add(new File([new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10])], "ground.png", { type: "image/png" }));
       input.files = files.files;
       input.dispatchEvent(new Event("change", { bubbles: true }));`,
    );
    await expect
      .poll(() => app!.page.execute<string[]>("return [...document.querySelectorAll('.toast-danger .toast-message')].map((e) => e.textContent);"), { timeout: 15_000 })
      .toEqual(["Could not import floorplan ground.png"]);
    expect(await app.page.execute<number>("return document.querySelectorAll('.map-list li').length;")).toBe(0);
    expect(await app.page.execute<string>("return document.querySelector('.project-title-text').textContent;")).toBe("Blocked tour");
  });
});

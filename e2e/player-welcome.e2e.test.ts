// The welcome page in headless Chromium: every style sets up and is entered (by keyboard), the little
// planet's first frame looks straight down and its last frame is the normal view's picture, the mode
// choice with training on, and axe-core in both themes. Screenshots land in build/screenshots.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { createSampleProject, packageFileName, type Asset, type Scene, type TourProject } from "../model";
import { colourDistance, hexToRgb, PALETTE_A, PALETTE_B, plainPalette, writePanorama, type Palette } from "./fixtures/panoramas";
import { openPlayer, sampleView } from "./fixtures/playerBrowser";
import { createProbePlayerPage } from "./fixtures/probePage";
import { seriousAxeViolations as axeViolations } from "./support/axe";
import { servedPages } from "./support/servedPages";

const HOSTILE = '<img src=x onerror="window.__injected=1">';
// The opening scene's floor is one colour of its own, so the planet's centre can be told apart.
const NADIR = "#ff00ff";
const ROOM: Palette = { ...PALETTE_A, bottom: NADIR };
const UNFOLD_MS = 2600;
const STYLES = ["minimal", "cinematic", "branded", "photo-backdrop", "planet", "showcase"] as const;
type Style = (typeof STYLES)[number];

const shotDir = join(process.cwd(), "build", "screenshots");

function asset(id: string, name: string, kind: Asset["kind"]): Asset {
  return { id, name, kind, mimeType: "image/jpeg", relativePath: `assets/${name}` };
}

function tourWith(work: string, change: (project: TourProject) => void): TourProject {
  const project: TourProject = createSampleProject();
  project.id = `welcome-check-${Date.now()}`;
  project.name = "Harbour House";
  const assets = [asset("asset-panorama-room", "room.jpg", "panorama"), asset("asset-backdrop", "backdrop.jpg", "image"), asset("asset-logo", "logo.jpg", "image")];
  project.assets = assets.map((a) => ({ ...a, filePath: join(work, "assets", packageFileName(a)) }));
  const room = { id: "scene-room", name: "Room", areaId: "area-general", panoramaAssetId: "asset-panorama-room", initialView: { yaw: 30, pitch: 10, fov: 60 }, hotspots: [] } as unknown as Scene;
  const hall = { ...room, id: "scene-hall", name: "Hall" } as Scene;
  project.scenes = [room, hall];
  project.areas = [];
  project.settings = { ...project.settings, startSceneId: "scene-room" };
  project.theme = { ...project.theme, primaryColor: "#1e3a8a", accentColor: "#2dd4bf", logoAssetId: "asset-logo" };
  project.viewer = { ...project.viewer, showHint: false };
  project.guidedTour = { enabled: false, stops: [], autoStart: false, loop: false, idleRestartSeconds: 0 };
  project.training = { enabled: false, tourButtonLabel: "", trainingButtonLabel: "" };
  change(project);
  return project;
}

const welcomeOf = (style: Style): TourProject["welcomePage"] => {
  const base = { enabled: true, themeId: style, title: "Harbour House", subtitle: "A walk through three floors by the water.", buttonLabel: "" } as TourProject["welcomePage"];
  switch (style) {
    case "minimal":
      return { ...base, eyebrow: "Orbisk Studio", logoSize: "small" };
    case "cinematic":
      return { ...base, layout: "left", highlight: "Interactive 360°", logoAssetId: "none" };
    case "branded":
      return { ...base, layout: "card", eyebrow: "Acme Estates", highlight: "Open house", logoSize: "large", title: HOSTILE };
    case "photo-backdrop":
      return { ...base, backgroundAssetId: "asset-backdrop", blur: 3 };
    case "planet":
      return { ...base, buttonLabel: "Step inside" };
    case "showcase":
      return { ...base, highlight: "Now showing", title: "Harbour House tour" };
  }
};

const pages = servedPages("orbisk-welcome-", async (work) => {
  mkdirSync(join(work, "assets"));
  mkdirSync(shotDir, { recursive: true });
  writePanorama(join(work, "assets", packageFileName(asset("asset-panorama-room", "room.jpg", "panorama"))), 2048, 1024, ROOM);
  writePanorama(join(work, "assets", packageFileName(asset("asset-backdrop", "backdrop.jpg", "image"))), 1024, 512, PALETTE_B);
  writePanorama(join(work, "assets", packageFileName(asset("asset-logo", "logo.jpg", "image"))), 160, 60, plainPalette("#f59e0b"));
  for (const style of STYLES) {
    writeFileSync(join(work, `${style}.html`), await createProbePlayerPage(tourWith(work, (p) => (p.welcomePage = welcomeOf(style)))));
  }
  writeFileSync(
    join(work, "globe.html"),
    await createProbePlayerPage(tourWith(work, (p) => (p.welcomePage = { ...welcomeOf("planet"), backgroundAssetId: "asset-backdrop" }))),
  );
  const training = { enabled: true, tourButtonLabel: "", trainingButtonLabel: `${HOSTILE}Train` };
  writeFileSync(join(work, "training.html"), await createProbePlayerPage(tourWith(work, (p) => ((p.welcomePage = welcomeOf("minimal")), (p.training = training)))));
  writeFileSync(
    join(work, "training-only.html"),
    await createProbePlayerPage(tourWith(work, (p) => ((p.welcomePage = { ...welcomeOf("minimal"), enabled: false }), (p.training = training)))),
  );
});

// Frames and timers run slowly on a busy machine: waits are generous.
const poll = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 30_000, interval: 100 });

/** A page clock the test can stop and move: the player's frames read performance.now(). */
function controllableClock(): void {
  const real = performance.now.bind(performance);
  let frozen: number | null = null;
  performance.now = () => (frozen === null ? real() : frozen);
  (window as any).__clock = {
    freeze: () => (frozen = real()),
    set: (at: number) => (frozen = at),
  };
}

/**
 * Moves the page clock and keeps every pixel of the frame drawn next, under a name. Both in one step:
 * a still view is not drawn again, so only the frame right after the change holds a fresh picture.
 */
function moveClockAndKeepFrame(page: Page, at: number, name: string): Promise<void> {
  return page.evaluate(
    ([time, key]) =>
      new Promise<void>((resolve) => {
        const canvas = document.getElementById("viewer") as HTMLCanvasElement;
        const callbacks = (window as any).__vrSyncFrameCallbacks as Array<() => void>;
        const read = () => {
          callbacks.splice(callbacks.indexOf(read), 1);
          const probe = document.createElement("canvas");
          probe.width = canvas.width;
          probe.height = canvas.height;
          const context = probe.getContext("2d")!;
          context.drawImage(canvas, 0, 0);
          ((window as any).__frames ??= {})[key] = context.getImageData(0, 0, probe.width, probe.height).data;
          resolve();
        };
        (window as any).__clock.set(time);
        callbacks.push(read);
      }),
    [at, name] as const,
  );
}

async function framesApart(page: Page, a: string, b: string): Promise<{ differing: number; meanDifference: number }> {
  return page.evaluate(
    ([first, second]) => {
      const frames = (window as any).__frames;
      const x = frames[first] as Uint8ClampedArray;
      const y = frames[second] as Uint8ClampedArray;
      let differing = 0;
      let total = 0;
      for (let i = 0; i < x.length; i += 4) {
        const d = Math.max(Math.abs(x[i] - y[i]), Math.abs(x[i + 1] - y[i + 1]), Math.abs(x[i + 2] - y[i + 2]));
        total += d;
        if (d > 40) differing += 1;
      }
      return { differing: differing / (x.length / 4), meanDifference: total / (x.length / 4) };
    },
    [a, b],
  );
}

async function welcomeShown(page: Page, style: Style): Promise<void> {
  await page.waitForSelector("#welcomeScreen:not([hidden])", { timeout: 30_000 });
  // The scene (or the planet made from it) is up behind the page, and the content has risen in.
  if (style === "planet" || style === "showcase") await page.waitForSelector("#tour.welcome-planet", { state: "attached", timeout: 60_000 });
  else await page.waitForSelector("#loading[hidden]", { state: "attached", timeout: 60_000 });
  await page.waitForTimeout(900);
}

async function shoot(page: Page, name: string): Promise<void> {
  for (const [width, height] of [[1920, 1080], [375, 812]]) {
    await page.setViewportSize({ width, height });
    for (const theme of ["dark", "light"]) {
      await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
      await page.waitForTimeout(250);
      await page.screenshot({ path: join(shotDir, `welcome-${name}-${theme}-${width}.png`) });
    }
  }
  await page.setViewportSize({ width: 1280, height: 720 });
}

describe("welcome page", () => {
  it.each(STYLES)("%s: sets up, reads well in both themes, and is entered with the keyboard", async (style) => {
    const { page, errors } = await openPlayer(pages.browser, `${pages.server.url}${style}.html`);
    try {
      await welcomeShown(page, style);
      const layout = { cinematic: "left", branded: "card" }[style as string] ?? "center";
      const tone = style === "minimal" ? "light" : "dark";
      const logo = { minimal: "small", branded: "large" }[style as string] ?? "medium";
      expect(await page.getAttribute("#welcomeScreen", "class")).toBe(
        `welcome-screen welcome-theme-${style} welcome-layout-${layout} welcome-tone-${tone} welcome-logo-${logo}${style === "photo-backdrop" ? " welcome-blurred" : ""}`,
      );
      expect(await page.evaluate(() => document.activeElement?.id)).toBe("welcomeEnter");
      expect(await page.isVisible("#header")).toBe(false);
      expect(await page.evaluate(() => document.getElementById("tour")!.classList.contains("welcome-open"))).toBe(true);
      const title = style === "branded" ? HOSTILE : style === "showcase" ? "Harbour House tour" : "Harbour House";
      expect(await page.textContent("#welcomeTitle")).toBe(title);
      expect(await page.evaluate(() => (window as any).__injected)).toBeUndefined();
      expect(await page.isVisible("#welcomeLogo")).toBe(style !== "cinematic");
      expect(await page.textContent("#welcomeEnter")).toBe(style === "planet" ? "Step inside" : "Enter Tour");
      expect(await page.evaluate(() => getComputedStyle(document.getElementById("welcomeScreen")!).getPropertyValue("--welcome-image"))).toBe(
        style === "photo-backdrop" ? `url("assets/${packageFileName(asset("asset-backdrop", "backdrop.jpg", "image"))}")` : "",
      );

      for (const theme of ["dark", "light"]) {
        await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
        expect(await axeViolations(page), `${style} in the ${theme} theme`).toEqual([]);
      }
      await shoot(page, style);

      await page.keyboard.press("Enter");
      await poll(() => page.evaluate(() => document.getElementById("welcomeScreen")!.hidden)).toBe(true);
      await poll(() => page.evaluate(() => document.getElementById("tour")!.classList.contains("welcome-open"))).toBe(false);
      expect(await page.isVisible("#header")).toBe(true);
      expect(await page.evaluate(() => document.getElementById("loading")!.style.visibility)).toBe("");
      // The planet styles unroll into the starting view; the others enter the scene as it has turned
      // behind the page (a background picture of its own stops the turning).
      const view = await page.evaluate(() => (window as any).__vrSyncViewHooks.getView());
      if (style === "planet" || style === "showcase" || style === "photo-backdrop") expect(view).toEqual({ yaw: 30, pitch: 10, fov: 60 });
      else expect(view).toMatchObject({ pitch: 10, fov: 60, yaw: expect.toSatisfy((yaw: number) => yaw > 30) });
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});

describe("little planet", () => {
  it("first shows the floor at its centre, then unrolls to exactly the normal view's picture", async () => {
    const { page, errors } = await openPlayer(pages.browser, `${pages.server.url}planet.html`, controllableClock);
    try {
      await page.waitForSelector("#tour.welcome-planet", { state: "attached", timeout: 60_000 });
      const [centre, corner] = await sampleView(page, [[0.5, 0.5], [0.02, 0.04]]);
      expect(colourDistance(centre, hexToRgb(NADIR)), `${centre}`).toBeLessThanOrEqual(40);
      // Far out from the centre the planet shows its sky, not the floor.
      expect(colourDistance(corner, hexToRgb(NADIR))).toBeGreaterThan(100);

      const start = await page.evaluate(() => (window as any).__clock.freeze());
      await page.click("#welcomeEnter");
      await sampleView(page, [[0.5, 0.5]]);
      // The tour stays covered while the planet unrolls.
      expect(await page.evaluate(() => document.getElementById("tour")!.classList.contains("welcome-open"))).toBe(true);
      expect(await page.isVisible("#header")).toBe(false);

      await moveClockAndKeepFrame(page, start + UNFOLD_MS / 2, "midway");
      await moveClockAndKeepFrame(page, start + UNFOLD_MS - 0.5, "lastPlanet");
      expect(await page.evaluate(() => document.getElementById("tour")!.classList.contains("welcome-planet"))).toBe(true);
      // The hand-over frame draws the normal view.
      await moveClockAndKeepFrame(page, start + UNFOLD_MS + 50, "normal");
      await poll(() => page.evaluate(() => document.getElementById("tour")!.classList.contains("welcome-open"))).toBe(false);
      expect(await page.evaluate(() => (window as any).__vrSyncViewHooks.getView())).toEqual({ yaw: 30, pitch: 10, fov: 60 });
      // Halfway the picture is far from the normal view's; at the end it is the normal view's.
      expect((await framesApart(page, "midway", "normal")).differing).toBeGreaterThan(0.3);
      const apart = await framesApart(page, "lastPlanet", "normal");
      expect(apart.differing, JSON.stringify(apart)).toBeLessThan(0.01);
      expect(apart.meanDifference, JSON.stringify(apart)).toBeLessThan(3);
      expect(await page.isVisible("#header")).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("makes the globe from the author's picture, in its own colours, and lets it fade away on entering", async () => {
    const { page, errors } = await openPlayer(pages.browser, `${pages.server.url}globe.html`);
    try {
      await page.waitForSelector("#tour.welcome-planet", { state: "attached", timeout: 60_000 });
      expect(await page.evaluate(() => document.getElementById("welcomeScreen")!.style.getPropertyValue("--welcome-image"))).toBe("");
      // The picture is decoded to linear light and encoded again for the screen: its floor keeps its colour.
      await poll(async () => colourDistance((await sampleView(page, [[0.5, 0.5]]))[0], hexToRgb(PALETTE_B.bottom))).toBeLessThanOrEqual(24);
      await page.click("#welcomeEnter");
      // No unrolling: the tour shows at once.
      expect(await page.evaluate(() => ["welcome-open", "welcome-planet"].filter((c) => document.getElementById("tour")!.classList.contains(c)))).toEqual([]);
      expect(await page.isVisible("#header")).toBe(true);
      const [centre] = await sampleView(page, [[0.5, 0.5]]);
      expect(colourDistance(centre, hexToRgb(PALETTE_B.bottom))).toBeGreaterThan(60);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});

describe("mode choice", () => {
  it("follows the welcome page when training is on, and turns training on once", async () => {
    const { page, errors } = await openPlayer(pages.browser, `${pages.server.url}training.html`);
    try {
      await welcomeShown(page, "minimal");
      expect(await page.isVisible("#modeChoiceScreen")).toBe(false);
      await page.click("#welcomeEnter");
      await page.waitForSelector("#modeChoiceScreen:not([hidden])", { timeout: 30_000 });
      expect(await page.evaluate(() => document.activeElement?.id)).toBe("modeChoiceTour");
      expect(await page.textContent("#modeChoiceTour")).toBe("Explore Tour");
      expect(await page.textContent("#modeChoiceTraining")).toBe(`${HOSTILE}Train`);
      await page.waitForTimeout(900);
      for (const theme of ["dark", "light"]) {
        await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
        expect(await axeViolations(page), `mode choice in the ${theme} theme`).toEqual([]);
      }
      await shoot(page, "mode-choice");
      await page.click("#modeChoiceTraining");
      await poll(() => page.evaluate(() => document.getElementById("modeChoiceScreen")!.hidden)).toBe(true);
      expect(await page.isVisible("#header")).toBe(true);
      expect(await page.evaluate(() => (window as any).__injected)).toBeUndefined();
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it("shows as soon as the page loads when there is no welcome page", async () => {
    const { page, errors } = await openPlayer(pages.browser, `${pages.server.url}training-only.html`);
    try {
      await page.waitForSelector("#modeChoiceScreen:not([hidden])", { timeout: 30_000 });
      expect(await page.isVisible("#welcomeScreen")).toBe(false);
      await page.waitForSelector("#loading[hidden]", { state: "attached", timeout: 60_000 });
      await page.click("#modeChoiceTour");
      await poll(() => page.evaluate(() => document.getElementById("modeChoiceScreen")!.hidden)).toBe(true);
      await poll(() => page.isVisible("#sceneMenu")).toBe(true);
      expect(errors).toEqual([]);
    } finally {
      await page.close();
    }
  });
});

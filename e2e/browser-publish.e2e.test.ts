// Publishing from the Export workspace in headless Chromium, against the local publishing service:
// the editor is built with the service's address, a tour is published and played from the
// service's files, updated with one changed picture, taken offline and published again.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startPublishService, type PublishService } from "../scripts/publish-service.mjs";
import { bandCentreYaw, colourAt, colourDistance, PALETTE_A, PALETTE_B, writePanorama, type Palette } from "./fixtures/panoramas";
import { colourLookingAt, waitForPanorama } from "./fixtures/playerBrowser";
import { launchChromium, openEditor, serveWeb, type EditorPage, type WebServer } from "./support/browser";

let work: string;
let service: PublishService;
let web: WebServer;
let browser: Browser;
const open: EditorPage[] = [];

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "orbisk-publish-e2e-"));
  service = await startPublishService({ dataDir: join(work, "service") });
  // The service's address is fixed when the editor is built.
  execFileSync(process.execPath, [resolve("node_modules/vite/bin/vite.js"), "build", "--logLevel", "warn", "--outDir", join(work, "web"), "--emptyOutDir"], {
    env: { ...process.env, VITE_ORBISK_PUBLISH_SERVICE: service.url },
    stdio: "inherit",
  });
  web = await serveWeb(join(work, "web"));
  browser = await launchChromium();
});
afterAll(async () => {
  for (const page of open) await page.context.close();
  await browser?.close();
  web?.close();
  await service?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

function panorama(name: string, palette: Palette): string {
  const path = join(work, name);
  writePanorama(path, 1024, 512, palette);
  return `data:image/jpeg;base64,${readFileSync(path).toString("base64")}`;
}

function tourFile(first: Palette, updatedAt: string): string {
  return JSON.stringify({
    schemaVersion: 1,
    id: "project-harbour",
    name: "Harbour Walk",
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt,
    scenes: [
      { id: "scene-quay", name: "Quay", panoramaAssetId: "asset-quay", hotspots: [] },
      { id: "scene-pier", name: "Pier", panoramaAssetId: "asset-pier", hotspots: [] },
    ],
    assets: [
      { id: "asset-quay", name: "quay.jpg", kind: "panorama", relativePath: "assets/quay.jpg", mimeType: "image/jpeg", dataUrl: panorama(`quay-${updatedAt}.jpg`, first) },
      { id: "asset-pier", name: "pier.jpg", kind: "panorama", relativePath: "assets/pier.jpg", mimeType: "image/jpeg", dataUrl: panorama("pier.jpg", PALETTE_B) },
    ],
    floorplans: [],
    settings: { startSceneId: "scene-quay" },
    welcomePage: { enabled: false },
  });
}

async function openTourFile(page: Page, contents: string, guarded: boolean) {
  const chooser = page.waitForEvent("filechooser");
  await page.locator(".open-project-button").click();
  if (guarded) await page.getByRole("button", { name: "Continue" }).click();
  await (await chooser).setFiles({ name: "harbour.json", mimeType: "application/json", buffer: Buffer.from(contents) });
  await page.waitForFunction(() => document.querySelector(".project-title-text")?.textContent?.startsWith("Harbour Walk"));
  await page.click('.nav-item[title="Export"]');
  await page.waitForSelector('section[aria-label="Export tour"]');
}

const panel = (page: Page) => page.locator(".publish-panel");
const heading = (page: Page) => panel(page).locator(".publish-heading").innerText();
const toasts = (page: Page) => page.locator(".toast .toast-message").allInnerTexts();

async function axeViolations(page: Page): Promise<string[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ path: resolve("node_modules/axe-core/axe.min.js") });
  return page.evaluate(async () => {
    const result = await (window as any).axe.run({ include: [".publish-panel"] });
    return result.violations.map((v: any) => `${v.id}: ${v.nodes.map((n: any) => n.target.join(" ")).join(", ")}`);
  });
}

async function shot(page: Page, name: string) {
  await panel(page).screenshot({ path: `/tmp/publish-${name}.png` });
}

/** Opens the published address like a visitor and reads what the view shows. */
async function visit(address: string, yaw: number) {
  const context = await browser.newContext({ viewport: { width: 960, height: 600 } });
  const page = await context.newPage();
  const outside: string[] = [];
  page.on("request", (request) => {
    const url = request.url();
    if (!url.startsWith(address) && !url.startsWith("data:") && !url.startsWith("blob:")) outside.push(url);
  });
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(address);
  await waitForPanorama(page);
  const colour = await colourLookingAt(page, yaw, 0);
  await context.close();
  return { colour, outside, errors };
}

const puts = () => service.log.filter((entry) => entry.method === "PUT").map((entry) => entry.path.split("/").pop());

describe("browser mode: publishing a tour", () => {
  it("publishes, plays from the service, updates one picture, goes offline and comes back", async () => {
    const yaw = bandCentreYaw(2);
    const opened = await openEditor(browser, web.url, { colorScheme: "dark" });
    open.push(opened);
    const { page, context, errors } = opened;
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: web.url.replace(/\/$/, "") });
    await openTourFile(page, tourFile(PALETTE_A, "2026-02-01T00:00:00.000Z"), false);

    // No record yet: the setup form.
    await expect.poll(() => heading(page)).toBe("Get a link to your tour");
    const name = page.getByRole("textbox", { name: "Link name" });
    await expect.poll(() => name.inputValue()).toBe("harbour-walk");
    const publishButton = page.getByRole("button", { name: "Publish tour" });
    await name.fill("ab");
    expect(await panel(page).innerText()).toContain("Use at least 3 letters or numbers.");
    await name.fill("Café Süd!");
    expect(await panel(page).innerText()).toContain(`Your link will look like ${service.url.replace("http://", "")}/cafe-sud-k7m2q.`);
    expect(await publishButton.isDisabled()).toBe(true);
    await page.getByLabel("These photos and files are mine, or I have permission to publish them online.").check();
    await expect.poll(() => publishButton.isEnabled()).toBe(true);
    expect(await axeViolations(page)).toEqual([]);
    await shot(page, "setup-dark");

    // First publish.
    service.log.length = 0;
    await publishButton.click();
    await expect.poll(() => toasts(page), { timeout: 60_000 }).toContain("Your tour is online");
    expect(await heading(page)).toMatch(/^Your tour is online\s*Live$/);
    const address = await page.getByRole("textbox", { name: "Tour link" }).inputValue();
    expect(address).toMatch(new RegExp(`^${service.url}/cafe-sud-[a-z0-9]{5}/$`));
    const tour = [...service.tours.values()].find((t) => address.endsWith(`/${t.slug}/`))!;
    const firstFiles = new Map(tour.files.map((f) => [f.path, f.sha256]));
    expect([...firstFiles.keys()].filter((path) => path.startsWith("assets/")).length).toBeGreaterThanOrEqual(2);
    expect(puts().sort()).toEqual([...new Set(firstFiles.values())].sort());
    // The key stays in the project and the page's storage, never in the panel.
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("orbisk-published-tours") ?? "{}"));
    const ownerKey = stored["project-harbour"].ownerKey as string;
    expect(ownerKey.length).toBeGreaterThan(20);
    expect(await panel(page).innerHTML()).not.toContain(ownerKey);
    const publishedPage = await (await fetch(address)).text();
    expect(publishedPage).not.toContain(ownerKey);
    expect(publishedPage).not.toContain('"publish"');
    expect(await axeViolations(page)).toEqual([]);
    await shot(page, "live-dark");

    // A visitor opens the address and sees the first scene's picture, loaded from the service.
    service.log.length = 0;
    const first = await visit(address, yaw);
    expect(first.outside).toEqual([]);
    expect(first.errors).toEqual([]);
    expect(colourDistance(first.colour, colourAt(PALETTE_A, yaw, 0))).toBeLessThan(60);
    expect(service.log.some((entry) => entry.method === "GET" && /\/assets\/asset-quay/.test(entry.path) && entry.status === 200)).toBe(true);

    // Sharing: copy, embed code, QR code.
    await page.getByRole("button", { name: "Copy link" }).click();
    await expect.poll(() => page.getByRole("button", { name: "Copied" }).count()).toBe(1);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(address);
    await page.getByRole("button", { name: /Embed code/ }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe(
      `<iframe src="${address}" width="100%" height="600" style="border:0;border-radius:12px" allow="fullscreen; xr-spatial-tracking; gyroscope; accelerometer" allowfullscreen></iframe>`,
    );
    // The share page is answered here; the test never reaches the internet.
    await context.route("https://wa.me/**", (route) => route.fulfill({ status: 200, contentType: "text/html", body: "<title>share</title>" }));
    const popup = page.waitForEvent("popup");
    await page.getByRole("button", { name: /WhatsApp/ }).click();
    const whatsApp = await popup;
    await whatsApp.waitForLoadState();
    expect(whatsApp.url()).toBe(`https://wa.me/?text=${encodeURIComponent(`Harbour Walk - take the virtual tour: ${address}`)}`);
    await whatsApp.close();
    await page.getByRole("button", { name: /QR code/ }).click();
    const code = panel(page).getByRole("img", { name: /^QR code for / });
    await code.waitFor();
    expect(await code.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe((29 + 6) * 5);
    await panel(page).locator(".publish-qr").screenshot({ path: "/tmp/publish-qr-dark.png" });
    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "Download PNG" }).click();
    const png = await download;
    expect(png.suggestedFilename()).toBe(`${tour.slug}-qr-code.png`);
    const pngPath = join(work, "qr.png");
    await png.saveAs(pngPath);
    expect(execFileSync("identify", ["-format", "%w %h", pngPath]).toString()).toBe(`${(29 + 8) * 12} ${(29 + 8) * 12}`);
    expect(statSync(pngPath).size).toBeGreaterThan(500);
    expect(await axeViolations(page)).toEqual([]);
    await shot(page, "live-qr-dark");

    // The same project with the first picture changed: only the changed files go up again.
    // (Not PALETTE_B itself: that picture is the second scene's, which the service already holds.)
    const changedPalette: Palette = { ...PALETTE_B, top: "#102030" };
    await openTourFile(page, tourFile(changedPalette, "2026-02-02T00:00:00.000Z"), true);
    await expect.poll(() => panel(page).innerText()).toContain("You've made changes since publishing. Update to show them (same link).");
    await shot(page, "changed-dark");
    service.log.length = 0;
    await page.getByRole("button", { name: "Update tour" }).click();
    await expect.poll(() => toasts(page), { timeout: 60_000 }).toContain("Tour updated - same link");
    const updated = new Map(service.tours.get(tour.tourId)!.files.map((f) => [f.path, f.sha256]));
    const changed = [...updated].filter(([path, hash]) => firstFiles.get(path) !== hash).map(([path]) => path);
    expect(changed.sort()).toEqual(["assets/asset-quay-quay.jpg", "index.html"]);
    expect(puts().sort()).toEqual([updated.get("assets/asset-quay-quay.jpg"), updated.get("index.html")].sort());
    expect(await page.getByRole("textbox", { name: "Tour link" }).inputValue()).toBe(address);
    const second = await visit(address, yaw);
    expect(colourDistance(second.colour, colourAt(PALETTE_B, yaw, 0))).toBeLessThan(60);

    // Taken offline, the address stops working; published again, it works without new files.
    await page.getByRole("button", { name: "Take offline" }).click();
    expect(await page.getByRole("alertdialog").innerText()).toContain(`${address} will stop working until you publish again. The link stays yours.`);
    await page.getByRole("alertdialog").getByRole("button", { name: "Take offline" }).click();
    await expect.poll(() => toasts(page)).toContain("Tour taken offline");
    await expect.poll(() => heading(page)).toBe("Your tour is offline");
    expect((await fetch(address)).status).toBe(404);
    expect(await axeViolations(page)).toEqual([]);
    await shot(page, "offline-dark");
    service.log.length = 0;
    await page.getByRole("button", { name: "Publish again" }).click();
    await expect.poll(() => toasts(page), { timeout: 60_000 }).toContain("Tour updated - same link");
    expect(puts()).toEqual([]);
    expect((await fetch(address)).status).toBe(200);
    await page.setViewportSize({ width: 375, height: 800 });
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(375);
    await shot(page, "live-375");
    expect(errors).toEqual([]);
  });

  it("shows a paused service, no connection, and a tour the service no longer has, in both themes", async () => {
    for (const colorScheme of ["light", "dark"] as const) {
      const opened = await openEditor(browser, web.url, { colorScheme });
      open.push(opened);
      const { page, context } = opened;
      await openTourFile(page, tourFile(PALETTE_A, "2026-03-01T00:00:00.000Z"), false);
      await expect.poll(() => heading(page)).toBe("Get a link to your tour");
      await shot(page, `setup-${colorScheme}`);

      service.setStatus(false, "Publishing is down for maintenance until 10:00.");
      await context.setOffline(true);
      await context.setOffline(false);
      await expect.poll(() => panel(page).innerText(), { timeout: 30_000 }).toContain("Publishing is down for maintenance until 10:00.");
      expect(await page.getByRole("button", { name: "Publish tour" }).isDisabled()).toBe(true);
      await shot(page, `paused-${colorScheme}`);
      service.setStatus(true);

      await context.setOffline(true);
      await expect.poll(() => panel(page).innerText()).toContain("No internet connection.");
      expect(await axeViolations(page)).toEqual([]);
      await shot(page, `no-connection-${colorScheme}`);
      const back = service.log.length;
      await context.setOffline(false);
      // Back online the panel asks again; the next fault is for a later question.
      await expect.poll(() => service.log.slice(back).some((e) => e.route === "status" && e.status === 200), { timeout: 30_000 }).toBe(true);
      await expect.poll(() => panel(page).innerText(), { timeout: 30_000 }).not.toContain("No internet connection.");

      // A service that answers without letting this page read it is not "no internet".
      service.faults.push({ route: "status", kind: "cors", times: 1 });
      await context.setOffline(true);
      await context.setOffline(false);
      await expect.poll(() => panel(page).innerText(), { timeout: 30_000 }).toContain("Can't connect to the publishing service.");
      expect(await panel(page).innerText()).not.toContain("No internet connection.");
      await shot(page, `refused-${colorScheme}`);
      await page.getByRole("button", { name: "Try again" }).click();
      await expect.poll(() => panel(page).innerText(), { timeout: 30_000 }).not.toContain("Can't connect to the publishing service.");

      // Published, then removed by the service: a warning, and a new link on request.
      // The link is reserved, then the final call fails: the link waits to be finished.
      await page.getByLabel("These photos and files are mine, or I have permission to publish them online.").check();
      service.faults.push({ route: "check", kind: "hold" }, { route: "publish", kind: "500" });
      await page.getByRole("button", { name: "Publish tour" }).click();
      await expect.poll(() => panel(page).locator(".publish-progress-label").innerText().catch(() => ""), { timeout: 60_000 }).toMatch(/^Checking files (\d+) of \1\.\.\.$/);
      await shot(page, `progress-${colorScheme}`);
      service.release();
      await expect.poll(() => panel(page).getByRole("alert").innerText().catch(() => ""), { timeout: 60_000 }).toBe("The publishing service had a problem.");
      expect(await heading(page)).toBe("Almost there: finish publishing");
      expect(await panel(page).locator(".publish-progress").count()).toBe(0);
      expect(await axeViolations(page)).toEqual([]);
      await shot(page, `pending-${colorScheme}`);
      await page.getByRole("button", { name: "Finish publishing" }).click();
      await expect.poll(() => toasts(page), { timeout: 60_000 }).toContain("Your tour is online");
      if (colorScheme === "light") {
        await page.getByRole("button", { name: /QR code/ }).click();
        await panel(page).locator(".publish-qr").screenshot({ path: "/tmp/publish-qr-light.png" });
        await shot(page, "live-light");
      }
      const address = await page.getByRole("textbox", { name: "Tour link" }).inputValue();
      const tour = [...service.tours.values()].find((t) => address.endsWith(`/${t.slug}/`))!;
      service.markGone(tour.tourId);
      await context.setOffline(true);
      await context.setOffline(false);
      await expect.poll(() => heading(page), { timeout: 30_000 }).toBe("This link no longer works");
      expect(await panel(page).innerText()).toContain("You can publish it again under a new link.");
      expect(await page.getByRole("textbox", { name: "Tour link" }).count()).toBe(0);
      expect(await axeViolations(page)).toEqual([]);
      await shot(page, `gone-${colorScheme}`);
      await page.getByRole("button", { name: "Get a new link" }).click();
      await expect.poll(() => heading(page)).toBe("Get a link to your tour");
    }
  });
});

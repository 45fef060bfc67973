// The editor's update button in the real window, against a release server on 127.0.0.1. The
// window runs a copy of the executable, so an installation replaces the copy, never the build.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { executable, startDesktopApp, type DesktopApp } from "./support/desktop";
import { ReleaseServer, type KeyPair } from "./support/releaseServer";

describe("desktop window: the update button", () => {
  let releases: ReleaseServer;
  let installed: string;
  let app: DesktopApp | undefined;
  let release: KeyPair;
  let stranger: KeyPair;
  const publish = (version: string, bytes: Buffer, signer: KeyPair) => releases.publish(version, bytes, signer);
  // A fresh copy per window: the last one may still be running from its own.
  const install = () => {
    installed = releases.installCopy();
  };

  const start = async (env: Record<string, string> = {}) => {
    app = await startDesktopApp({
      binary: installed,
      env: {
        MESA_SHADER_CACHE_DISABLE: "true",
        ORBISK_UPDATE_ENDPOINT: releases.manifestUrl,
        ORBISK_UPDATE_PUBLIC_KEY: releases.publicKeySetting(release),
        ...env,
      },
    });
    return app;
  };

  const button = (a: DesktopApp) =>
    a.page.execute<{ text: string; title: string; disabled: boolean } | null>(
      `const b = document.querySelector(".update-available-button");
       return b && { text: b.textContent, title: b.title, disabled: b.disabled };`,
    );
  const toasts = (a: DesktopApp) =>
    a.page.execute<string[]>("return [...document.querySelectorAll('.toast .toast-message')].map((e) => e.textContent);");

  beforeAll(async () => {
    releases = await ReleaseServer.start("orbisk-e2e-editor-update-");
    release = releases.keyPair("release");
    stranger = releases.keyPair("stranger");
  });
  afterEach(async () => {
    await app?.close();
    app = undefined;
  });
  afterAll(() => {
    releases?.close();
  });

  it("shows no button when the release is not newer", async () => {
    install();
    publish("1.3.4", Buffer.from("#!/bin/sh\nexit 0\n"), release);
    const a = await start();
    // Once the start-up check has had its answer, no button appears.
    await expect.poll(() => releases.requested.includes("/updates/latest.json"), { timeout: 15_000 }).toBe(true);
    await new Promise((r) => setTimeout(r, 500));
    expect(await button(a)).toBeNull();
  });

  it("offers a newer release and, when its signature fails, says so and offers it again", async () => {
    install();
    publish("1.4.0", Buffer.from("#!/bin/sh\nexit 0\n"), stranger);
    const a = await start();
    await expect.poll(() => button(a), { timeout: 15_000 }).toEqual({
      text: "Update to 1.4.0",
      title: "Install version 1.4.0 and restart",
      disabled: false,
    });
    await a.page.execute("document.querySelector('.update-available-button').click();");
    // The reason is told, not only that it failed.
    await expect
      .poll(() => toasts(a), { timeout: 15_000 })
      .toContain("Update failed: The downloaded update failed its signature check and was discarded");
    expect(await button(a)).toMatchObject({ text: "Update to 1.4.0", disabled: false });
    expect(readFileSync(installed).equals(readFileSync(executable))).toBe(true);
  });

  it("asks before restarting over unsaved changes: Cancel installs nothing, Save and restart saves first", async () => {
    install();
    const marker = join(releases.work, "relaunched-after-save");
    const bytes = Buffer.from(`#!/bin/sh\necho relaunched > "$ORBISK_TEST_MARKER"\n`);
    publish("1.4.2", bytes, release);
    const a = await start({ ORBISK_TEST_MARKER: marker });
    await expect.poll(() => button(a), { timeout: 15_000 }).toMatchObject({ text: "Update to 1.4.2" });

    // An unsaved change: the project is renamed.
    await a.page.click(await a.page.findElement(".project-title"));
    await a.waitFor('input[aria-label="Rename project"]');
    await a.page.sendKeys(await a.page.findElement('input[aria-label="Rename project"]'), "Quay tour\uE007");
    await expect.poll(() => a.page.execute("return document.querySelector('.project-title-text').textContent;")).toBe("Quay tour *");

    const dialog = () =>
      a.page.execute<{ title: string; detail: string; buttons: string[] } | null>(
        `const d = document.querySelector(".dialog");
         return d && { title: d.querySelector("#confirm-title")?.textContent, detail: d.querySelector(".dialog-detail")?.textContent,
                       buttons: [...d.querySelectorAll("button")].map((b) => b.textContent.trim()) };`,
      );
    const press = (label: string) =>
      a.page.execute(`[...document.querySelectorAll(".dialog button")].find((b) => b.textContent.trim() === arguments[0]).click();`, [label]);
    await a.page.execute("document.querySelector('.update-available-button').click();");
    await expect.poll(dialog, { timeout: 10_000 }).toEqual({
      title: "Save changes before restarting?",
      detail: "Version 1.4.2: Release 1.4.2",
      buttons: ["Cancel", "Don't save", "Save and restart"],
    });
    await press("Cancel");
    await expect.poll(dialog).toBeNull();
    expect(await button(a)).toMatchObject({ text: "Update to 1.4.2", disabled: false });
    expect(readFileSync(installed).equals(readFileSync(executable))).toBe(true);

    await a.page.execute("document.querySelector('.update-available-button').click();");
    await expect.poll(dialog, { timeout: 10_000 }).not.toBeNull();
    await press("Save and restart");
    await expect.poll(() => existsSync(marker), { timeout: 20_000 }).toBe(true);
    const saved = join(a.projectsRoot, "quay-tour", "project.json");
    expect(JSON.parse(readFileSync(saved, "utf8")).name).toBe("Quay tour");
    expect(readFileSync(installed).equals(bytes)).toBe(true);
  });

  it("installs a verified release and restarts into it", async () => {
    install();
    const marker = join(releases.work, "relaunched");
    const bytes = Buffer.from(`#!/bin/sh\necho relaunched > "$ORBISK_TEST_MARKER"\n`);
    publish("1.4.1", bytes, release);
    const a = await start({ ORBISK_TEST_MARKER: marker });
    await expect.poll(() => button(a), { timeout: 15_000 }).toMatchObject({ text: "Update to 1.4.1" });
    await a.page.execute("document.querySelector('.update-available-button').click();");
    await expect.poll(() => existsSync(marker), { timeout: 20_000 }).toBe(true);
    expect(readFileSync(installed).equals(bytes)).toBe(true);
  });
});

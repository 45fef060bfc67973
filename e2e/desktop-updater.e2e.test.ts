import { createHash } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDesktopApp, type DesktopApp } from "./support/desktop";
import { ReleaseServer, type KeyPair } from "./support/releaseServer";

// The self-update in the real window against a release server on 127.0.0.1. The window runs a copy
// of the executable, so installing replaces the copy and never the build.
describe("desktop window: self-update", () => {
  let app: DesktopApp;
  let releases: ReleaseServer;
  let installed: string;
  let release: KeyPair;
  let stranger: KeyPair;
  const publish = (version: string, bytes: Buffer, signer: KeyPair) => releases.publish(version, bytes, signer);

  const sha = (path: string) => createHash("sha256").update(readFileSync(path)).digest("hex");

  const call = (operation: string) =>
    app.page.executeAsync<{ ok: boolean; value?: unknown; error?: unknown; isString?: boolean }>(
      `const [operation, done] = arguments;
       window.__SHELL__.updater[operation]().then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: String(error), isString: typeof error === "string" }));`,
      [operation],
    );

  beforeAll(async () => {
    releases = await ReleaseServer.start("orbisk-e2e-update-");
    release = releases.keyPair("release");
    stranger = releases.keyPair("stranger");
    installed = releases.installCopy();
    app = await startDesktopApp({
      binary: installed,
      env: {
        // This window closes within a second of opening; a shader cache still being written into
        // the throw-away home would race its removal.
        MESA_SHADER_CACHE_DISABLE: "true",
        ORBISK_UPDATE_ENDPOINT: releases.manifestUrl,
        ORBISK_UPDATE_PUBLIC_KEY: releases.publicKeySetting(release),
      },
    });
  });
  afterAll(async () => {
    await app?.close();
    releases?.close();
  });

  it("offers only a newer release, and never installs one whose signature fails", async () => {
    publish("1.3.4", Buffer.from("#!/bin/sh\necho same\n"), release);
    expect(await call("check")).toEqual({ ok: true, value: null });

    releases.served.set("/updates/latest.json", Buffer.from("<html>not a manifest</html>"));
    expect(await call("check")).toEqual({ ok: true, value: null });

    const before = sha(installed);
    publish("1.4.0", Buffer.from("#!/bin/sh\necho forged\n"), stranger);
    expect(await call("check")).toEqual({
      ok: true,
      value: { version: "1.4.0", currentVersion: "1.3.4", notes: "Release 1.4.0", date: "2026-03-01T09:00:00Z" },
    });
    const refused = await call("downloadAndInstall");
    expect(refused).toMatchObject({ ok: false, isString: true });
    expect(String(refused.error)).toMatch(/signature/);
    expect(sha(installed)).toBe(before);
    expect(readdirSync(dirname(installed))).toEqual(["orbisk-studio"]);
    expect(readdirSync(join(app.home, ".cache", "app.orbisk.studio", "updates"))).toEqual([]);
  });

  it("installs a verified release in place of the running executable, reporting progress", async () => {
    const bytes = Buffer.concat([Buffer.from("#!/bin/sh\necho 1.4.1\n"), Buffer.alloc(3 << 20, 0x23)]);
    publish("1.4.1", bytes, release);
    expect(await call("check")).toMatchObject({ ok: true, value: { version: "1.4.1" } });

    await app.page.execute(
      `window.__progress = [];
       window.addEventListener("orbisk-update-progress", (e) => window.__progress.push(e.detail));`,
    );
    expect(await call("download")).toEqual({ ok: true, value: null });
    expect(sha(installed)).not.toBe(createHash("sha256").update(bytes).digest("hex"));
    expect(await call("install")).toEqual({ ok: true, value: null });

    expect(readFileSync(installed).equals(bytes)).toBe(true);
    expect(readdirSync(dirname(installed))).toEqual(["orbisk-studio"]);
    const progress = await app.page.execute<{ downloaded: number; total: number }[]>("return window.__progress;");
    expect(progress.length).toBeGreaterThan(0);
    expect(progress.at(-1)).toEqual({ downloaded: bytes.length, total: bytes.length });
    // The window that was replaced on disk keeps working until it restarts.
    expect(await app.invoke("get_app_info")).toMatchObject({ ok: true, value: { version: "1.3.4" } });
  });
});

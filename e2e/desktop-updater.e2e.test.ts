import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { executable, startDesktopApp, type DesktopApp } from "./support/desktop";

// The self-update in the real window against a release server on 127.0.0.1. The window runs a copy
// of the executable, so installing replaces the copy and never the build.
describe("desktop window: self-update", () => {
  let app: DesktopApp;
  let server: Server;
  let work: string;
  let installed: string;
  const served = new Map<string, Buffer>();
  let base = "";

  const keyPair = (name: string) => {
    const pub = join(work, `${name}.pub`);
    const sec = join(work, `${name}.key`);
    execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], { stdio: "ignore" });
    return { pub, sec };
  };
  let release: { pub: string; sec: string };
  let stranger: { pub: string; sec: string };

  // Serves bytes signed with signer as the release version, and the manifest that names them.
  const publish = (version: string, bytes: Buffer, signer: { sec: string }) => {
    const file = join(work, `orbisk-studio-${version}`);
    writeFileSync(file, bytes);
    execFileSync("minisign", ["-S", "-W", "-s", signer.sec, "-m", file], { stdio: "ignore" });
    served.set(`/dl/orbisk-studio-${version}`, bytes);
    const manifest = {
      version,
      notes: `Release ${version}`,
      pub_date: "2026-03-01T09:00:00Z",
      platforms: {
        [platform]: {
          url: `${base}/dl/orbisk-studio-${version}`,
          signature: readFileSync(`${file}.minisig`).toString("base64"),
        },
      },
    };
    served.set("/updates/latest.json", Buffer.from(JSON.stringify(manifest)));
  };

  const platform = `linux-${{ x64: "x86_64", arm64: "aarch64", arm: "armv7", ia32: "i686" }[process.arch as string] ?? "unknown"}`;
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
    work = mkdtempSync(join(tmpdir(), "orbisk-e2e-update-"));
    release = keyPair("release");
    stranger = keyPair("stranger");
    mkdirSync(join(work, "app"));
    installed = join(work, "app", "orbisk-studio");
    copyFileSync(executable, installed);
    chmodSync(installed, 0o755);
    server = createServer((request, response) => {
      const body = served.get(request.url ?? "");
      if (!body) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "content-length": body.length }).end(body);
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    app = await startDesktopApp({
      binary: installed,
      env: {
        // This window closes within a second of opening; a shader cache still being written into
        // the throw-away home would race its removal.
        MESA_SHADER_CACHE_DISABLE: "true",
        ORBISK_UPDATE_ENDPOINT: `${base}/updates/latest.json`,
        ORBISK_UPDATE_PUBLIC_KEY: readFileSync(release.pub).toString("base64"),
      },
    });
  });
  afterAll(async () => {
    await app?.close();
    server?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("offers only a newer release, and never installs one whose signature fails", async () => {
    publish("1.3.4", Buffer.from("#!/bin/sh\necho same\n"), release);
    expect(await call("check")).toEqual({ ok: true, value: null });

    served.set("/updates/latest.json", Buffer.from("<html>not a manifest</html>"));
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
    expect(readdirSync(join(work, "app"))).toEqual(["orbisk-studio"]);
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
    expect(readdirSync(join(work, "app"))).toEqual(["orbisk-studio"]);
    const progress = await app.page.execute<{ downloaded: number; total: number }[]>("return window.__progress;");
    expect(progress.length).toBeGreaterThan(0);
    expect(progress.at(-1)).toEqual({ downloaded: bytes.length, total: bytes.length });
    // The window that was replaced on disk keeps working until it restarts.
    expect(await app.invoke("get_app_info")).toMatchObject({ ok: true, value: { version: "1.3.4" } });
  });
});

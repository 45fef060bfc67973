// The editor's update button in the real window, against a release server on 127.0.0.1. The
// window runs a copy of the executable, so an installation replaces the copy, never the build.
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { executable, startDesktopApp, type DesktopApp } from "./support/desktop";

describe("desktop window: the update button", () => {
  let server: Server;
  let work: string;
  let installed: string;
  let base = "";
  let app: DesktopApp | undefined;
  const served = new Map<string, Buffer>();
  const requested: string[] = [];
  const platform = `linux-${{ x64: "x86_64", arm64: "aarch64", arm: "armv7", ia32: "i686" }[process.arch as string] ?? "unknown"}`;

  const keyPair = (name: string) => {
    const pub = join(work, `${name}.pub`);
    const sec = join(work, `${name}.key`);
    execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], { stdio: "ignore" });
    return { pub, sec };
  };
  let release: { pub: string; sec: string };
  let stranger: { pub: string; sec: string };

  const publish = (version: string, bytes: Buffer, signer: { sec: string }) => {
    const file = join(work, `orbisk-studio-${version}`);
    writeFileSync(file, bytes);
    execFileSync("minisign", ["-S", "-W", "-s", signer.sec, "-m", file], { stdio: "ignore" });
    served.set(`/dl/orbisk-studio-${version}`, bytes);
    served.set(
      "/updates/latest.json",
      Buffer.from(
        JSON.stringify({
          version,
          notes: `Release ${version}`,
          pub_date: "2026-03-01T09:00:00Z",
          platforms: { [platform]: { url: `${base}/dl/orbisk-studio-${version}`, signature: readFileSync(`${file}.minisig`).toString("base64") } },
        }),
      ),
    );
  };

  // A fresh copy per window: the last one may still be running from its own.
  let copies = 0;
  const install = () => {
    copies += 1;
    mkdirSync(join(work, `app-${copies}`));
    installed = join(work, `app-${copies}`, "orbisk-studio");
    copyFileSync(executable, installed);
    chmodSync(installed, 0o755);
  };

  const start = async (env: Record<string, string> = {}) => {
    app = await startDesktopApp({
      binary: installed,
      env: {
        MESA_SHADER_CACHE_DISABLE: "true",
        ORBISK_UPDATE_ENDPOINT: `${base}/updates/latest.json`,
        ORBISK_UPDATE_PUBLIC_KEY: readFileSync(release.pub).toString("base64"),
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
    work = mkdtempSync(join(tmpdir(), "orbisk-e2e-editor-update-"));
    release = keyPair("release");
    stranger = keyPair("stranger");
    server = createServer((request, response) => {
      requested.push(request.url ?? "");
      const body = served.get(request.url ?? "");
      if (!body) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "content-length": body.length }).end(body);
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterEach(async () => {
    await app?.close();
    app = undefined;
  });
  afterAll(() => {
    server?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("shows no button when the release is not newer", async () => {
    install();
    publish("1.3.4", Buffer.from("#!/bin/sh\nexit 0\n"), release);
    const a = await start();
    // Once the start-up check has had its answer, no button appears.
    await expect.poll(() => requested.includes("/updates/latest.json"), { timeout: 15_000 }).toBe(true);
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
    await expect.poll(() => toasts(a), { timeout: 15_000 }).toContain("Update failed");
    expect(await button(a)).toMatchObject({ text: "Update to 1.4.0", disabled: false });
    expect(readFileSync(installed).equals(readFileSync(executable))).toBe(true);
  });

  it("installs a verified release and restarts into it", async () => {
    install();
    const marker = join(work, "relaunched");
    const bytes = Buffer.from(`#!/bin/sh\necho relaunched > "$ORBISK_TEST_MARKER"\n`);
    publish("1.4.1", bytes, release);
    const a = await start({ ORBISK_TEST_MARKER: marker });
    await expect.poll(() => button(a), { timeout: 15_000 }).toMatchObject({ text: "Update to 1.4.1" });
    await a.page.execute("document.querySelector('.update-available-button').click();");
    await expect.poll(() => existsSync(marker), { timeout: 20_000 }).toBe(true);
    expect(readFileSync(installed).equals(bytes)).toBe(true);
  });
});

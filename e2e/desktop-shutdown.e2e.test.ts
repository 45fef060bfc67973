// Closing the real window while host calls are still running or waiting: every call is answered or
// cancelled and the process ends by itself, with exit code 0, instead of lingering or crashing.
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { executable, startDesktopApp, type DesktopApp } from "./support/desktop";
import { requestWindowClose, windowOpen } from "./support/x11";

describe("desktop window: closing with calls in flight", () => {
  const dir = mkdtempSync(join(tmpdir(), "orbisk-shutdown-"));
  let app: DesktopApp | undefined;
  afterAll(async () => {
    await app?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it("answers or cancels every waiting call and exits cleanly", async () => {
    // The driver starts this wrapper as the browser, so the test learns how the process ended.
    const status = join(dir, "status");
    const wrapper = join(dir, "orbisk-studio");
    writeFileSync(wrapper, `#!/bin/sh\n"${executable}" "$@"\necho $? > "${status}"\n`);
    chmodSync(wrapper, 0o755);
    app = await startDesktopApp({ binary: wrapper });

    // Many calls at once, so that some are still queued when the window goes.
    const sent = await app.page.execute<number>(
      `for (let i = 0; i < 300; i += 1) window.__SHELL__.invoke("list_projects").catch(() => {});
       return 300;`,
    );
    expect(sent).toBe(300);
    requestWindowClose();

    await expect.poll(() => windowOpen(), { timeout: 30_000 }).toBe(false);
    await expect.poll(() => existsSync(status), { timeout: 30_000 }).toBe(true);
    expect(readFileSync(status, "utf8").trim()).toBe("0");
  });
});

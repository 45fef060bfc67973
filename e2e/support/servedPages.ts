// The life of a player test file's pages: a work folder filled before the tests, served on 127.0.0.1
// to a browser started for them, and all of it gone after them.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { launchChromium } from "../fixtures/playerBrowser";
import { startStaticServer, type StaticServer } from "../fixtures/staticServer";

export interface ServedPages {
  work: string;
  browser: Browser;
  server: StaticServer;
}

/**
 * Before the file's tests: a new work folder named after `prefix`, filled by `build`, which returns the
 * folder to serve (the work folder when it returns nothing), and a browser started with `browserArgs`.
 */
export function servedPages(prefix: string, build: (work: string) => Promise<string | void> | string | void, browserArgs: string[] = []): ServedPages {
  const served = {} as ServedPages;
  beforeAll(async () => {
    served.work = mkdtempSync(join(tmpdir(), prefix));
    const folder = (await build(served.work)) ?? served.work;
    served.server = await startStaticServer(folder);
    served.browser = await launchChromium(browserArgs);
  });
  afterAll(async () => {
    await served.browser?.close();
    await served.server?.close();
    if (served.work) rmSync(served.work, { recursive: true, force: true });
  });
  return served;
}

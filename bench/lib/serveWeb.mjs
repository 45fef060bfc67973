// A folder served over loopback by the project's own static server, for the benchmarks' browsers.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { join, resolve } from "node:path";

const root = resolve(new URL("../..", import.meta.url).pathname);

/** A port nobody listens on now. */
export function freePort() {
  return new Promise((done) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/** Serves `folder` once it answers; `close()` stops the server. */
export async function serveFolder(folder) {
  const port = await freePort();
  const server = spawn(process.execPath, [join(root, "scripts/serve-web.mjs"), folder], { env: { ...process.env, PORT: String(port) }, stdio: "ignore" });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 300; i++) {
    try {
      if ((await fetch(url)).ok) break;
    } catch {
      /* not listening yet */
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  return { url, close: () => server.kill() };
}

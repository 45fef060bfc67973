// Serves a folder of built web files on 127.0.0.1 (browser mode of the editor). The port is fixed
// (PORT, else 5710) because the browser keeps the editor's storage per address: the same port
// after a restart finds the same projects. Only when the default port is taken is the next free
// one used, and said so.
import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";

const root = resolve(process.argv[2] ?? "build/web");
const DEFAULT_PORT = 5710;
const ATTEMPTS = 20;
const fixed = process.env.PORT !== undefined && process.env.PORT !== "";
const port = fixed ? Number(process.env.PORT) : DEFAULT_PORT;
const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8",
  ".json": "application/json", ".svg": "image/svg+xml", ".png": "image/png", ".jpg": "image/jpeg", ".woff2": "font/woff2" };

const server = createServer((req, res) => {
  let path;
  try {
    path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (path.endsWith("/")) path += "index.html";
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) { res.writeHead(404).end(); return; }
  try {
    if (!statSync(file).isFile()) throw new Error("not a file");
  } catch {
    res.writeHead(404, { "Content-Type": "text/plain" }).end("Not found");
    return;
  }
  res.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
  createReadStream(file).pipe(res);
});
function listen(candidate, attempt) {
  const onListening = () => {
    server.off("error", onError);
    const { port: bound } = server.address();
    if (bound !== port) {
      console.log(`Port ${port} is in use, so the editor is served on port ${bound} instead.`);
      console.log("Projects kept in the browser belong to their address: those saved on another port are not listed here.");
    }
    console.log(`Orbisk Studio (browser mode): http://127.0.0.1:${bound}/`);
  };
  const onError = (error) => {
    server.off("listening", onListening);
    if (error.code === "EADDRINUSE" && !fixed && attempt + 1 < ATTEMPTS) {
      listen(candidate + 1, attempt + 1);
      return;
    }
    console.error(`Could not serve on 127.0.0.1:${candidate}: ${error.message}`);
    process.exit(1);
  };
  server.once("error", onError);
  server.once("listening", onListening);
  server.listen(candidate, "127.0.0.1");
}

listen(port, 0);

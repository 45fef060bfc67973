// A local tour-hosting service for trying publishing without an account and for the tests: the
// publishing API under /api/v1 on 127.0.0.1, blobs stored on disk by their SHA-256, owner keys
// kept only as their hashes, a request log (never with the Authorization header), and faults the
// tests switch on. Published tours are served at their addresses, /<slug>/.
//
//   node scripts/publish-service.mjs [--port 5720] [--data <folder>] [--max-file-mb 100] [--max-tour-mb 500]
//
// Build the editor against it with VITE_ORBISK_PUBLISH_SERVICE=http://127.0.0.1:5720 make build.
import { createHash, randomBytes, randomUUID, timingSafeEqual } from "node:crypto";
import { createReadStream, createWriteStream, existsSync, mkdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync, appendFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const MIB = 1024 * 1024;
const RESERVED = new Set(
  "api admin report _report assets static www mail help support about login signin signup account accounts billing pay payment orbisk orbiskstudio orbisk-studio official security status terms privacy favicon-ico robots-txt".split(
    " ",
  ),
);
const CODE_LETTERS = "abcdefghijkmnpqrstuvwxyz23456789";
const TYPES = {
  html: "text/html; charset=utf-8",
  js: "text/javascript; charset=utf-8",
  css: "text/css; charset=utf-8",
  json: "application/json",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  webp: "image/webp",
  gif: "image/gif",
  svg: "image/svg+xml",
  mp4: "video/mp4",
  webm: "video/webm",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  ogg: "audio/ogg",
  pdf: "application/pdf",
  glb: "model/gltf-binary",
  gltf: "model/gltf+json",
};

const sha256Hex = (text) => createHash("sha256").update(text).digest("hex");
const isSha = (value) => typeof value === "string" && /^[0-9a-f]{64}$/.test(value);

function shortCode() {
  const bytes = randomBytes(5);
  return [...bytes].map((b) => CODE_LETTERS[b % CODE_LETTERS.length]).join("");
}

function slugProblem(slug) {
  if (typeof slug !== "string" || slug.length < 3) return "Use at least 3 letters or numbers.";
  if (slug.length > 42) return "Use at most 42 characters.";
  if (!/^[a-z0-9]+(-[a-z0-9]+)*$/.test(slug)) return "Use only letters, numbers and dashes.";
  if (RESERVED.has(slug)) return "That name is reserved. Try another.";
  return null;
}

/**
 * Starts the service. Options: port (0 picks one), dataDir (a fresh temporary folder when absent),
 * limits {maxFileBytes, maxTourBytes}, origins (allowed page origins; every origin when absent).
 * Answers {url, dataDir, log, faults, setStatus, markGone, close}.
 */
export async function startPublishService(options = {}) {
  const dataDir = resolve(options.dataDir ?? join(tmpdir(), `orbisk-publish-${process.pid}-${Date.now()}`));
  const blobDir = join(dataDir, "blobs");
  mkdirSync(blobDir, { recursive: true });
  const toursFile = join(dataDir, "tours.json");
  const logFile = join(dataDir, "requests.log");
  const limits = { maxFileBytes: 100 * MIB, maxTourBytes: 500 * MIB, ...options.limits };
  const status = { publishing: true, message: undefined };
  /** @type {Map<string, any>} */
  const tours = new Map(existsSync(toursFile) ? Object.entries(JSON.parse(readFileSync(toursFile, "utf8"))) : []);
  const log = [];
  // Each fault: {route?: "status"|"create"|"tour"|"offline"|"check"|"upload"|"publish"|"page", kind: "500"|"drop"|"410"|"403"|"cors"|"echo"|"hold" (answers once released), times}
  const faults = [];
  const held = [];
  let base = "";

  const persist = () => writeFileSync(toursFile, JSON.stringify(Object.fromEntries(tours), null, 2));
  const bySlug = (slug) => [...tours.values()].find((tour) => tour.slug === slug);
  const blobPath = (sha) => join(blobDir, sha);

  function corsHeaders(req) {
    const origin = req.headers.origin;
    if (!origin) return {};
    if (options.origins && !options.origins.includes(origin)) return {};
    return {
      "Access-Control-Allow-Origin": origin,
      "Access-Control-Allow-Methods": "GET, POST, PUT, DELETE",
      "Access-Control-Allow-Headers": "Authorization, Content-Type",
      "Access-Control-Max-Age": "600",
      Vary: "Origin",
    };
  }

  function takeFault(route) {
    const index = faults.findIndex((fault) => !fault.route || fault.route === route);
    if (index < 0) return null;
    const fault = faults[index];
    fault.times = (fault.times ?? 1) - 1;
    if (fault.times <= 0) faults.splice(index, 1);
    return fault.kind;
  }

  function send(req, res, code, body, extra = {}) {
    const headers = { ...corsHeaders(req), ...extra };
    if (body === undefined) {
      res.writeHead(code, headers).end();
      return;
    }
    res.writeHead(code, { ...headers, "Content-Type": "application/json" }).end(JSON.stringify(body));
  }
  const fail = (req, res, code, error, errorCode) => send(req, res, code, { error, code: errorCode });

  function readJson(req, limit = 4 * MIB) {
    return new Promise((resolveBody, reject) => {
      const chunks = [];
      let size = 0;
      req.on("data", (chunk) => {
        size += chunk.length;
        if (size > limit) {
          reject(Object.assign(new Error("Request too large"), { status: 413 }));
          req.destroy();
        } else chunks.push(chunk);
      });
      req.on("end", () => {
        try {
          resolveBody(JSON.parse(Buffer.concat(chunks).toString("utf8") || "{}"));
        } catch {
          reject(Object.assign(new Error("The request was not JSON."), { status: 400 }));
        }
      });
      req.on("error", reject);
    });
  }

  // The tour a keyed call names, or an answer already sent.
  function ownedTour(req, res, tourId) {
    const tour = tours.get(tourId);
    if (!tour) {
      fail(req, res, 404, "This tour doesn't exist.", "not_found");
      return null;
    }
    if (tour.gone) {
      fail(req, res, 410, "This tour was removed from the publishing service. You can publish it again under a new link.", "gone");
      return null;
    }
    const header = String(req.headers.authorization ?? "");
    const key = header.startsWith("Bearer ") ? header.slice(7) : "";
    const given = Buffer.from(sha256Hex(key), "hex");
    if (!key || !timingSafeEqual(given, Buffer.from(tour.ownerKeyHash, "hex"))) {
      fail(req, res, 403, "This project can no longer update that tour. You can publish it again under a new link.", "forbidden");
      return null;
    }
    return tour;
  }

  const tourStatus = (tour) => ({ status: tour.status, url: tour.url, slug: tour.slug, updatedAt: tour.updatedAt });

  function validFiles(files) {
    if (!Array.isArray(files) || files.length === 0 || files.length > 10000) return null;
    const seen = new Set();
    for (const file of files) {
      if (!file || !isSha(file.sha256) || !Number.isSafeInteger(file.size) || file.size < 0) return null;
      if (typeof file.path !== "string" || !/^(index\.html|assets\/[^/\\]+)$/.test(file.path) || file.path.includes("..")) return null;
      if (seen.has(file.path)) return null;
      seen.add(file.path);
    }
    return files;
  }

  async function putBlob(req, res, tour, sha) {
    if (!isSha(sha)) return fail(req, res, 400, "That is not a SHA-256 value.", "bad_hash");
    const declared = Number(req.headers["content-length"] ?? NaN);
    if (Number.isFinite(declared) && declared > limits.maxFileBytes) {
      req.resume();
      return fail(req, res, 413, "This file is larger than the service accepts.", "file_too_large");
    }
    const temporary = join(blobDir, `.upload-${randomUUID()}`);
    const out = createWriteStream(temporary);
    const hash = createHash("sha256");
    let size = 0;
    let refused = false;
    await new Promise((done) => {
      req.on("data", (chunk) => {
        size += chunk.length;
        if (size > limits.maxFileBytes) refused = true;
        if (!refused) {
          hash.update(chunk);
          out.write(chunk);
        }
      });
      req.on("end", done);
      req.on("error", done);
      req.on("aborted", done);
    });
    await new Promise((done) => out.end(done));
    if (refused || req.aborted) {
      rmSync(temporary, { force: true });
      if (!req.aborted) fail(req, res, 413, "This file is larger than the service accepts.", "file_too_large");
      return;
    }
    if (hash.digest("hex") !== sha) {
      rmSync(temporary, { force: true });
      return fail(req, res, 400, "The file's contents don't match its SHA-256.", "hash_mismatch");
    }
    renameSync(temporary, blobPath(sha));
    tour.blobs = [...new Set([...(tour.blobs ?? []), sha])];
    persist();
    send(req, res, 204);
  }

  async function api(req, res, route, parts) {
    const [first, tourId, action, sha] = parts;
    if (route === "status") return send(req, res, 200, { publishing: status.publishing, message: status.message, limits });
    if (route === "create") {
      if (!status.publishing) return fail(req, res, 503, status.message ?? "Publishing is paused.", "paused");
      const body = await readJson(req);
      const problem = slugProblem(body.slug);
      if (problem) return fail(req, res, 400, problem, "bad_slug");
      let slug;
      do slug = `${body.slug}-${shortCode()}`;
      while (bySlug(slug));
      const ownerKey = randomBytes(32).toString("base64url");
      const tour = {
        tourId: randomUUID(),
        slug,
        url: `${base}/${slug}/`,
        title: String(body.title ?? "").slice(0, 200),
        installId: String(body.installId ?? "").slice(0, 64),
        ownerKeyHash: sha256Hex(ownerKey),
        status: "pending",
        files: [],
        createdAt: new Date().toISOString(),
      };
      tours.set(tour.tourId, tour);
      persist();
      return send(req, res, 201, { tourId: tour.tourId, slug, url: tour.url, ownerKey });
    }
    const tour = ownedTour(req, res, tourId);
    if (!tour) return;
    if (route === "tour") return send(req, res, 200, tourStatus(tour));
    if (route === "offline") {
      tour.status = "offline";
      tour.updatedAt = new Date().toISOString();
      persist();
      return send(req, res, 200, tourStatus(tour));
    }
    if (route === "check") {
      const body = await readJson(req);
      const files = validFiles(body.files);
      if (!files) return fail(req, res, 400, "The file list is not valid.", "bad_files");
      const missing = [...new Set(files.map((f) => f.sha256))].filter((hash) => !existsSync(blobPath(hash)));
      return send(req, res, 200, { missing });
    }
    if (route === "upload") return putBlob(req, res, tour, sha);
    if (route === "publish") {
      if (!status.publishing) return fail(req, res, 503, status.message ?? "Publishing is paused.", "paused");
      const body = await readJson(req);
      const files = validFiles(body.files);
      if (!files || !files.some((f) => f.path === "index.html")) return fail(req, res, 400, "The file list is not valid.", "bad_files");
      for (const file of files) {
        if (file.size > limits.maxFileBytes) return fail(req, res, 413, "A file is larger than the service accepts.", "file_too_large");
        if (!existsSync(blobPath(file.sha256)) || statSync(blobPath(file.sha256)).size !== file.size)
          return fail(req, res, 409, "Some files haven't been uploaded yet.", "missing_files");
      }
      const total = files.reduce((sum, f) => sum + f.size, 0);
      if (total > limits.maxTourBytes) return fail(req, res, 413, "This tour is larger than the service accepts.", "tour_too_large");
      tour.files = files.map(({ path, sha256, size }) => ({ path, sha256, size }));
      tour.title = String(body.title ?? tour.title).slice(0, 200);
      tour.status = "live";
      tour.updatedAt = new Date().toISOString();
      persist();
      return send(req, res, 200, tourStatus(tour));
    }
    void first;
    fail(req, res, 404, "Unknown call.", "not_found");
  }

  function routeOf(method, parts) {
    const [first, tourId, action, sha, extra] = parts;
    if (method === "GET" && first === "status" && parts.length === 1) return "status";
    if (first !== "tours") return null;
    if (method === "POST" && parts.length === 1) return "create";
    if (parts.length === 2 && method === "GET") return "tour";
    if (parts.length === 2 && method === "DELETE") return "offline";
    if (parts.length === 3 && method === "POST" && action === "check") return "check";
    if (parts.length === 3 && method === "POST" && action === "publish") return "publish";
    if (parts.length === 4 && method === "PUT" && action === "blobs" && sha && extra === undefined) return "upload";
    void tourId;
    return null;
  }

  function servePage(req, res, pathname) {
    let segments;
    try {
      segments = pathname.split("/").filter(Boolean).map(decodeURIComponent);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const [slug, ...rest] = segments;
    const tour = slug ? bySlug(slug) : undefined;
    if (!tour || tour.gone || tour.status !== "live") {
      res.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("This tour is not online.");
      return;
    }
    if (rest.length === 0 && !pathname.endsWith("/")) {
      res.writeHead(301, { Location: `/${slug}/` }).end();
      return;
    }
    const path = rest.length === 0 ? "index.html" : rest.join("/");
    const file = tour.files.find((f) => f.path === path);
    if (!file) {
      res.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("Not found");
      return;
    }
    const type = TYPES[(path.split(".").pop() ?? "").toLowerCase()] ?? "application/octet-stream";
    res.writeHead(200, { "Content-Type": type, "Content-Length": file.size, "Cache-Control": "no-cache", "Access-Control-Allow-Origin": "*" });
    if (req.method === "HEAD") res.end();
    else createReadStream(blobPath(file.sha256)).pipe(res);
  }

  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const pathname = url.pathname;
    const entry = { time: new Date().toISOString(), method: req.method, path: pathname, status: 0 };
    log.push(entry);
    res.on("finish", () => {
      entry.status = res.statusCode;
      appendFileSync(logFile, `${entry.time} ${entry.method} ${entry.path} ${entry.status}\n`);
    });
    res.on("close", () => {
      if (!res.writableFinished) appendFileSync(logFile, `${entry.time} ${entry.method} ${entry.path} dropped\n`);
    });
    try {
      if (!pathname.startsWith("/api/v1/")) {
        if (req.method !== "GET" && req.method !== "HEAD") return send(req, res, 405);
        const fault = takeFault("page");
        if (fault === "drop") return req.socket.destroy();
        return servePage(req, res, pathname);
      }
      const parts = pathname.slice("/api/v1/".length).split("/").filter(Boolean).map(decodeURIComponent);
      if (req.method === "OPTIONS") return send(req, res, 204);
      const route = routeOf(req.method, parts);
      entry.route = route;
      if (!route) return fail(req, res, 404, "Unknown call.", "not_found");
      const fault = takeFault(route);
      if (fault === "drop") {
        req.socket.destroy();
        return;
      }
      if (fault === "hold") await new Promise((resume) => held.push(resume));
      if (fault === "500") {
        req.resume();
        return fail(req, res, 500, "The publishing service had a problem.", "server_error");
      }
      if (fault === "410") {
        req.resume();
        return fail(req, res, 410, "This tour was removed from the publishing service. You can publish it again under a new link.", "gone");
      }
      if (fault === "403") {
        req.resume();
        return fail(req, res, 403, "This project can no longer update that tour. You can publish it again under a new link.", "forbidden");
      }
      if (fault === "echo") {
        // A careless service that quotes the request back in its error.
        req.resume();
        return fail(req, res, 400, `Bad request with ${req.headers.authorization ?? "no key"}`, "bad_request");
      }
      if (fault === "cors") {
        req.resume();
        res.writeHead(200, { "Content-Type": "application/json" }).end("{}");
        return;
      }
      await api(req, res, route, parts);
    } catch (error) {
      if (!res.headersSent) fail(req, res, error?.status ?? 500, error?.status ? error.message : "The publishing service had a problem.", "bad_request");
    }
  });

  await new Promise((ready, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, "127.0.0.1", ready);
  });
  base = `http://127.0.0.1:${server.address().port}`;
  return {
    url: base,
    dataDir,
    limits,
    log,
    faults,
    tours,
    setStatus(publishing, message) {
      status.publishing = publishing;
      status.message = message;
    },
    /** Lets every held request go on. */
    release() {
      for (const resume of held.splice(0)) resume();
    },
    markGone(tourId) {
      const tour = tours.get(tourId);
      if (tour) {
        tour.gone = true;
        persist();
      }
    },
    close: () =>
      new Promise((done) => {
        for (const resume of held.splice(0)) resume();
        server.closeAllConnections?.();
        server.close(() => done());
      }),
  };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const argument = (name) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : undefined;
  };
  const port = Number(argument("--port") ?? process.env.PORT ?? 5720);
  const dataDir = argument("--data") ?? join(process.cwd(), "build", "publish-service");
  const megabytes = (name) => (argument(name) ? Number(argument(name)) * MIB : undefined);
  const limits = Object.fromEntries(
    Object.entries({ maxFileBytes: megabytes("--max-file-mb"), maxTourBytes: megabytes("--max-tour-mb") }).filter(([, value]) => value),
  );
  const service = await startPublishService({ port, dataDir, limits });
  console.log(`Local publishing service: ${service.url} (files in ${service.dataDir})`);
  console.log(`Build the editor against it: VITE_ORBISK_PUBLISH_SERVICE=${service.url} make build`);
}

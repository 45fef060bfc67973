// The client and the upload against the local publishing service, started here on a real socket.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { startPublishService, type PublishService } from "../../../scripts/publish-service.mjs";
import type { PublishRecord } from "../../../model";
import { BLOCKED_TEXT, INSECURE_TEXT, OFFLINE_TEXT, PublishClient, PublishError } from "./client";
import { blobSha256, defaultSleep, hashFiles, WHOLE_HASH_BYTES, sendAndPublish, type PublishFile, type UploadStage } from "./upload";

let service: PublishService;
let client: PublishClient;

beforeAll(async () => {
  service = await startPublishService({ limits: { maxFileBytes: 64 * 1024, maxTourBytes: 100 * 1024 } });
  client = new PublishClient(service.url);
});
afterAll(() => service.close());
afterEach(() => {
  service.faults.length = 0;
  vi.useRealTimers();
});

const file = (path: string, text: string | Uint8Array, displayName = path.split("/").pop()!): PublishFile => ({
  path,
  displayName,
  open: async () => new Blob([typeof text === "string" ? text : new Uint8Array(text)]),
});

async function newRecord(slug = "lobby"): Promise<PublishRecord> {
  const created = await client.createTour("Lobby", slug, "0".repeat(32));
  return { server: service.url, ...created };
}

const puts = () => service.log.filter((entry) => entry.method === "PUT").map((entry) => entry.path.split("/").pop());
// Waits on the real event loop (vi.waitFor would move the fake clock on).
async function until(condition: () => boolean): Promise<void> {
  const deadline = performance.now() + 10_000;
  while (!condition()) {
    if (performance.now() > deadline) throw new Error(`timed out: ${JSON.stringify(service.log.slice(-4))}`);
    await new Promise((resolve) => setImmediate(resolve));
  }
}

const errorOf = async (work: Promise<unknown>) => work.then(() => null, (error: unknown) => error as PublishError);

describe("the publishing client", () => {
  it("publishes a tour and the service serves it at its address", async () => {
    const status = await client.status();
    expect(status).toEqual({ publishing: true, message: undefined, limits: { maxFileBytes: 64 * 1024, maxTourBytes: 100 * 1024 } });
    const record = await newRecord();
    expect(record.slug).toMatch(/^lobby-[a-z0-9]{5}$/);
    expect(record.url).toBe(`${service.url}/${record.slug}/`);
    const stages: UploadStage[] = [];
    const files = [file("index.html", "<!doctype html><title>Lobby</title>"), file("assets/asset-1-Room #2.jpg", "jpeg bytes", "Room #2.jpg")];
    const hashed = await hashFiles(files, status.limits!, (stage) => stages.push(stage));
    expect(hashed[0].sha256).toBe(await blobSha256(new Blob(["<!doctype html><title>Lobby</title>"])));
    const result = await sendAndPublish(client, record, "Lobby", hashed, (stage) => stages.push(stage));
    expect(result.status).toBe("live");
    expect(stages.map((s) => s.stage)).toEqual(["checking", "checking", "uploading", "uploading", "uploading", "finishing"]);
    const page = await fetch(record.url);
    expect(await page.text()).toContain("<title>Lobby</title>");
    expect(await (await fetch(`${record.url}assets/${encodeURIComponent("asset-1-Room #2.jpg")}`)).text()).toBe("jpeg bytes");
    // The service's own log never carries the key.
    expect(JSON.stringify(service.log)).not.toContain(record.ownerKey);
  });

  it("reads a failed answer's error and code, else its status", async () => {
    const refused = await errorOf(client.createTour("X", "admin", "i"));
    expect(refused).toMatchObject({ message: "That name is reserved. Try another.", code: "bad_slug", status: 400 });
    const record = await newRecord();
    const wrongKey = await errorOf(client.tourStatus({ ...record, ownerKey: "not-it" }));
    expect(wrongKey).toMatchObject({ code: "forbidden", status: 403 });
    service.faults.push({ route: "tour", kind: "410" });
    expect(await errorOf(client.tourStatus(record))).toMatchObject({ code: "gone", status: 410 });
    const plain = new PublishClient(`${service.url}/nothing-here`);
    expect(await errorOf(plain.status())).toMatchObject({ code: "http_error", status: 404 });
    service.faults.push({ route: "tour", kind: "echo" });
    const echoed = await errorOf(client.tourStatus(record));
    expect(echoed?.message).toMatch(/^Bad request with Bearer •••$/);
  });

  it("tells a refusing service from no connection at all", async () => {
    service.faults.push({ route: "status", kind: "drop" });
    expect(await errorOf(client.status())).toMatchObject({ code: "blocked", message: BLOCKED_TEXT });
    const closed = await startPublishService();
    await closed.close();
    expect(await errorOf(new PublishClient(closed.url).status())).toMatchObject({ code: "offline", message: OFFLINE_TEXT });
  });

  it("sends an owner key only over https or to this machine", async () => {
    const calls: string[] = [];
    const remote = new PublishClient("http://tours.example.org", async (input) => {
      calls.push(String(input));
      return new Response("{}");
    });
    const record = { server: "http://tours.example.org", tourId: "t", slug: "s", url: "http://tours.example.org/s/", ownerKey: "secret" };
    const error = await errorOf(remote.tourStatus(record));
    expect(error).toMatchObject({ code: "insecure", message: INSECURE_TEXT });
    expect(calls).toEqual([]);
    const other = await errorOf(client.tourStatus({ ...record, server: "https://elsewhere.example" }));
    expect(other?.code).toBe("wrong_service");
  });
});

describe("the upload", () => {
  const limits = { maxFileBytes: 64 * 1024, maxTourBytes: 100 * 1024 };

  it("hashes small files whole and large ones in chunks, to the same digest", async () => {
    const { createHash } = await import("node:crypto");
    for (const size of [0, 1000, WHOLE_HASH_BYTES + 12345]) {
      const bytes = new Uint8Array(size).map((_, i) => (i * 31) & 255);
      expect(await blobSha256(new Blob([bytes]))).toBe(createHash("sha256").update(bytes).digest("hex"));
    }
  });

  it("stops before sending anything when a file or the tour is too large", async () => {
    const before = service.log.length;
    const big = new Uint8Array(64 * 1024 + 1);
    const tooLarge = await errorOf(hashFiles([file("index.html", "x"), file("assets/a-clip.mp4", big, "Clip.mp4")], limits, () => {}));
    expect(tooLarge).toMatchObject({ code: "file_too_large", message: '"Clip.mp4" is 1 MB. One file can be at most 1 MB for now. Try a shorter or smaller video.' });
    const parts = [0, 1].map((n) => file(`assets/p${n}.jpg`, new Uint8Array(60 * 1024).fill(n)));
    expect(await errorOf(hashFiles(parts, limits, () => {}))).toMatchObject({ code: "tour_too_large" });
    expect(service.log.length).toBe(before);
  });

  it("sends each missing hash once and nothing when the service holds everything", async () => {
    const record = await newRecord();
    const same = crypto.getRandomValues(new Uint8Array(1000));
    const files = [file("index.html", `page ${Math.random()}`), file("assets/a.jpg", same), file("assets/b.jpg", same)];
    const hashed = await hashFiles(files, limits, () => {});
    service.log.length = 0;
    await sendAndPublish(client, record, "Lobby", hashed, () => {});
    expect(puts()).toEqual([hashed[0].sha256, hashed[1].sha256]);
    service.log.length = 0;
    const stages: UploadStage[] = [];
    await sendAndPublish(client, record, "Lobby", hashed, (stage) => stages.push(stage));
    expect(puts()).toEqual([]);
    expect(stages).toContainEqual({ stage: "uploading", sent: 0, total: 0 });
    expect(service.log.map((e) => e.route)).toEqual(["check", "publish"]);
  });

  it("retries a failed file after 1 and 4 seconds, and gives up on the third failure", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    // The real wait on the faked clock; the list tells when the upload has started waiting.
    const waits: number[] = [];
    const sleep = (ms: number) => (waits.push(ms), defaultSleep(ms));
    const record = await newRecord();
    const hashed = await hashFiles([file("index.html", `retry ${Math.random()}`)], limits, () => {});
    service.log.length = 0;
    service.faults.push({ route: "upload", kind: "500", times: 1 }, { route: "upload", kind: "drop", times: 1 });
    const done = sendAndPublish(client, record, "Lobby", hashed, () => {}, sleep);
    await until(() => waits.length === 1);
    await vi.advanceTimersByTimeAsync(999);
    expect(puts()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await until(() => waits.length === 2);
    expect(puts()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(3999);
    expect(puts()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect((await done).status).toBe("live");
    expect(puts()).toHaveLength(3);
    expect(waits).toEqual([1000, 4000]);

    const again = await hashFiles([file("index.html", `fail ${Math.random()}`)], limits, () => {});
    service.faults.push({ route: "upload", kind: "500", times: 3 });
    const failing = errorOf(sendAndPublish(client, record, "Lobby", again, () => {}, sleep));
    await until(() => waits.length === 3);
    await vi.advanceTimersByTimeAsync(1000);
    await until(() => waits.length === 4);
    await vi.advanceTimersByTimeAsync(4000);
    expect(await failing).toMatchObject({ status: 500, message: "The publishing service had a problem." });
    service.faults.push({ route: "upload", kind: "403", times: 1 });
    expect(await errorOf(sendAndPublish(client, record, "Lobby", again, () => {}, sleep))).toMatchObject({ status: 403 });
    expect(waits).toHaveLength(4);
  });
});

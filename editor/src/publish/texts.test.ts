// Link names, limit and progress texts, records and the sharing texts.
import { describe, expect, it } from "vitest";
import { MemoryStorage } from "../shell/memoryStorage.testkit";
import { carriesKeysSafely, serviceAddress } from "./config";
import { initialLinkName, linkNameProblem, normaliseLinkName } from "./linkName";
import { progressLabel, progressOf } from "./progress";
import { currentRecord, installId, INSTALL_ID_KEY, PUBLISHED_TOURS_KEY, writePublishedTour } from "./records";
import { displayAddress, embedCode, qrFileName, tourAddress, whatsAppAddress } from "./share";
import { fileTooLargeText, limitSize, tourTooLargeText } from "./upload";
import { panelView, type ViewInput } from "./view";

const MIB = 1024 * 1024;

describe("link names", () => {
  it.each([
    ["Café Süd!", "cafe-sud"],
    ["  --Hello   World--  ", "hello-world"],
    ["Ｆｕｌｌｗｉｄｔｈ", "fullwidth"],
    ["a".repeat(60), "a".repeat(42)],
    [`${"ab-".repeat(14)}cd`, "ab-".repeat(14).slice(0, 41)],
    ["日本", ""],
  ])("%j normalises to %j", (typed, expected) => {
    expect(normaliseLinkName(typed)).toBe(expected);
  });

  it.each([
    ["ab", "Use at least 3 letters or numbers."],
    ["status", "That name is reserved. Try another."],
    ["favicon-ico", "That name is reserved. Try another."],
    ["a--b", "Use only letters, numbers and dashes."],
    ["x".repeat(49), "Use at most 48 characters."],
    ["my-tour", null],
  ])("%j is refused with %j", (name, problem) => {
    expect(linkNameProblem(name)).toBe(problem);
  });

  it("starts from the project name, else my-tour", () => {
    expect(initialLinkName("Old Town Hall")).toBe("old-town-hall");
    expect(initialLinkName("!!!")).toBe("my-tour");
  });
});

describe("limit texts", () => {
  it.each([
    [100.4 * MIB, "101 MB"],
    [100 * MIB, "100 MB"],
    [100 * MIB + 1, "101 MB"],
    [10, "1 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(limitSize(bytes)).toBe(text);
  });

  it("name the file and both sizes", () => {
    expect(fileTooLargeText("Lobby.mp4", 100.4 * MIB, 100 * MIB)).toBe(
      '"Lobby.mp4" is 101 MB. One file can be at most 100 MB for now. Try a shorter or smaller video.',
    );
    expect(tourTooLargeText(500.2 * MIB, 500 * MIB)).toBe("This tour is 501 MB. A published tour can be at most 500 MB for now.");
  });
});

describe("progress", () => {
  it.each([
    [{ stage: "preparing" as const }, "Preparing your tour...", undefined],
    [{ stage: "preparing" as const, done: 0, total: 0 }, "Preparing your tour...", undefined],
    [{ stage: "preparing" as const, done: 1, total: 4 }, "Preparing photos 2 of 4...", 0.0625],
    [{ stage: "preparing" as const, done: 4, total: 4 }, "Preparing photos 4 of 4...", 0.25],
    [{ stage: "checking" as const, index: 0, count: 5 }, "Checking files 1 of 5...", 0.25],
    [{ stage: "uploading" as const, sent: 0, total: 0 }, "Nothing new to upload...", 0.95],
    [{ stage: "uploading" as const, sent: 1.5 * MIB, total: 3 * MIB }, "Uploading 1.5 of 3.0 MB...", 0.65],
    [{ stage: "uploading" as const, sent: 12.4 * MIB, total: 24.6 * MIB }, "Uploading 12 of 25 MB...", 0.35 + (12.4 / 24.6) * 0.6],
    [{ stage: "finishing" as const }, "Almost done...", 0.97],
  ])("%j reads %j", (stage, label, fraction) => {
    const progress = progressOf(stage);
    expect(progressLabel(progress)).toBe(label);
    if (fraction === undefined) expect(progress.fraction).toBeUndefined();
    else expect(progress.fraction).toBeCloseTo(fraction, 6);
  });
});

describe("records", () => {
  const service = "https://tours.example.org";
  const record = { server: service, tourId: "t1", slug: "lobby-k7m2q", url: `${service}/lobby-k7m2q/`, ownerKey: "key-1" };

  it("prefers the document's record, then the stored one, and ignores another service's", () => {
    const storage = new MemoryStorage();
    writePublishedTour(storage, "p1", { ...record, tourId: "stored" });
    expect(currentRecord({ id: "p1", publish: record }, storage, service)?.tourId).toBe("t1");
    expect(currentRecord({ id: "p1" }, storage, service)?.tourId).toBe("stored");
    expect(currentRecord({ id: "p1", publish: { ...record, server: "https://other.example" } }, storage, service)).toBeNull();
    expect(currentRecord({ id: "p1", publish: { ...record, url: "https://evil.example/lobby/" } }, storage, service)).toBeNull();
    writePublishedTour(storage, "p1", null);
    expect(JSON.parse(storage.getItem(PUBLISHED_TOURS_KEY)!)).toEqual({});
    storage.setItem(PUBLISHED_TOURS_KEY, "{not json");
    expect(currentRecord({ id: "p1" }, storage, service)).toBeNull();
  });

  it("makes the install id once, and says when storage cannot keep it", () => {
    const storage = new MemoryStorage();
    const id = installId(storage);
    expect(id).toMatch(/^[0-9a-f]{32}$/);
    expect(installId(storage)).toBe(id);
    expect(storage.getItem(INSTALL_ID_KEY)).toBe(id);
    const full = new MemoryStorage();
    full.full = true;
    expect(installId(full)).toBe("no-storage-install");
    expect(installId(undefined)).toBe("no-storage-install");
  });
});

describe("the service address", () => {
  it("is an origin, and keys travel only over https or on this machine", () => {
    expect(serviceAddress("http://127.0.0.1:5720/")).toBe("http://127.0.0.1:5720");
    expect(serviceAddress("javascript:alert(1)")).toMatch(/^https:\/\//);
    expect(["https://a.example", "http://127.0.0.1:9", "http://localhost:9", "http://[::1]:9"].map(carriesKeysSafely)).toEqual([true, true, true, true]);
    expect(["http://a.example", "http://127.0.0.1.evil.example", "ftp://a.example"].map(carriesKeysSafely)).toEqual([false, false, false]);
  });
});

describe("sharing", () => {
  const service = "https://tours.example.org";
  it.each([
    ["https://tours.example.org/lobby-k7m2q/", "https://tours.example.org/lobby-k7m2q/"],
    ["https://tours.example.org/", null],
    ["https://evil.example/lobby", null],
    ["https://tours.example.org.evil.example/lobby", null],
    ["javascript:alert(1)//tours.example.org/x", null],
    ["https://user:pw@tours.example.org/x", null],
    ["http://tours.example.org/x", null],
    [undefined, null],
  ])("%j is used as %j", (url, expected) => {
    expect(tourAddress(url, service)).toBe(expected);
  });

  it("encodes the WhatsApp text and escapes the embedded address", () => {
    const address = "https://tours.example.org/a-b/?x=1&y=\"2\"";
    expect(whatsAppAddress("Café & Bar", address)).toBe(
      `https://wa.me/?text=${encodeURIComponent(`Café & Bar - take the virtual tour: ${address}`)}`,
    );
    expect(whatsAppAddress(" ", "https://t.example/x")).toContain(encodeURIComponent("Virtual tour - take"));
    const code = embedCode(address);
    expect(code).toBe(
      '<iframe src="https://tours.example.org/a-b/?x=1&amp;y=&quot;2&quot;" width="100%" height="600" style="border:0;border-radius:12px" allow="fullscreen; xr-spatial-tracking; gyroscope; accelerometer" allowfullscreen></iframe>',
    );
    expect(displayAddress("https://tours.example.org/lobby-k7m2q/")).toBe("tours.example.org/lobby-k7m2q");
    expect([qrFileName("lobby-k7m2q"), qrFileName(""), qrFileName("../x")]).toEqual(["lobby-k7m2q-qr-code.png", "tour-qr-code.png", "x-qr-code.png"]);
  });
});

describe("the panel's states", () => {
  const service = "https://tours.example.org";
  const record = { server: service, tourId: "t1", slug: "lobby-k7m2q", url: `${service}/lobby-k7m2q/`, ownerKey: "k" };
  const base: ViewInput = {
    record: null,
    connected: true,
    service: "ready",
    limits: { maxFileBytes: MIB, maxTourBytes: MIB },
    upload: "idle",
    projectBlocked: false,
    projectUpdatedAt: "2026-02-01T00:00:00.000Z",
  };

  it("walks none, pending, live, offline and gone with their buttons", () => {
    expect(panelView(base)).toMatchObject({ phase: "none", heading: "Get a link to your tour", canPublishNew: true, button: null, sharing: false });
    expect(panelView({ ...base, record })).toMatchObject({
      phase: "pending",
      heading: "Almost there: finish publishing",
      line: "tours.example.org/lobby-k7m2q is reserved for you. It starts working when the upload finishes.",
      button: { label: "Finish publishing", prominent: true, enabled: true },
      sharing: false,
    });
    const published = { ...record, publishedAt: "2026-01-01T00:00:00Z", publishedFrom: base.projectUpdatedAt };
    expect(panelView({ ...base, record: published, tourStatus: { status: "live" } })).toMatchObject({
      phase: "live",
      button: { label: "Update tour", prominent: false },
      changed: null,
      canTakeOffline: true,
    });
    expect(panelView({ ...base, record: { ...published, publishedFrom: "older" } })).toMatchObject({
      phase: "live",
      button: { prominent: true },
      changed: "You've made changes since publishing. Update to show them (same link).",
    });
    expect(panelView({ ...base, record: published, tourStatus: { status: "offline" } })).toMatchObject({
      phase: "offline",
      heading: "Your tour is offline",
      button: { label: "Publish again", prominent: true },
      canTakeOffline: false,
    });
    expect(panelView({ ...base, record: published, gone: "This tour was removed." })).toMatchObject({ phase: "gone", button: null, sharing: false });
  });

  it("tells blocked, paused, offline and a waiting upload apart", () => {
    expect(panelView({ ...base, projectBlocked: true })).toMatchObject({ blocked: "Fix the items above first.", canPublishNew: false });
    expect(panelView({ ...base, service: "paused" })).toMatchObject({ blocked: "Publishing is paused for a moment. Please try again later." });
    expect(panelView({ ...base, service: "paused", pauseMessage: "Maintenance until 10:00" }).blocked).toBe("Maintenance until 10:00");
    expect(panelView({ ...base, connected: false }).note).toMatchObject({ title: "No internet connection.", action: "Try again" });
    expect(panelView({ ...base, service: "offline", unreachable: "blocked" }).note?.title).toBe("Can't connect to the publishing service.");
    const waiting = panelView({ ...base, record, upload: "waiting" });
    expect(waiting.note).toMatchObject({ title: "Upload paused: no internet connection.", action: "Try now" });
    expect(waiting.button?.enabled).toBe(false);
    expect(panelView({ ...base, limits: undefined }).canPublishNew).toBe(false);
    const live = { ...record, publishedAt: "x", publishedFrom: base.projectUpdatedAt };
    expect(panelView({ ...base, record: live, connected: false })).toMatchObject({
      line: "You're offline, but your tour stays online for visitors. Updating it needs internet.",
      canOpen: false,
      canTakeOffline: false,
    });
  });
});

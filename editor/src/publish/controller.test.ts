// The publishing controller against the local service: the record in both places and safe from
// older copies of the document, a paused upload resumed from the file check, a gone tour replaced
// by a new link, the newest status answer winning, polling backing off, and taking a tour offline.
import { afterEach, describe, expect, it } from "vitest";
import { createSampleProject, touchProject, type TourProject } from "../../../model";
import { startPublishService, type PublishService } from "../../../scripts/publish-service.mjs";
import { PUSH } from "../shell/actions";
import { DialogController } from "../shell/dialogs";
import { MemoryStorage } from "../shell/memoryStorage.testkit";
import { EditorStore } from "../shell/store";
import { Notifier } from "../shell/toasts";
import { PublishController, type MakeFiles, type PublishOptions } from "./controller";
import { PUBLISHED_TOURS_KEY } from "./records";
import type { PublishFile } from "./upload";

const services: PublishService[] = [];
const controllers: PublishController[] = [];
afterEach(async () => {
  for (const c of controllers.splice(0)) c.dispose();
  for (const s of services.splice(0)) await s.close();
});

async function service(options: Parameters<typeof startPublishService>[0] = {}) {
  const started = await startPublishService(options);
  services.push(started);
  return started;
}

const file = (path: string, text: string): PublishFile => ({ path, displayName: path, open: async () => new Blob([text]) });
const filesOf = (project: TourProject) => [file("index.html", `<title>${project.name}</title>${project.updatedAt}`), file("assets/a.jpg", `picture of ${project.name}`)];

function setUp(url: string, options: Partial<PublishOptions> = {}) {
  const project: TourProject = { ...createSampleProject(), name: "Harbour Walk", updatedAt: "2026-03-01T10:00:00.000Z" };
  const notifier = new Notifier();
  const dialogs = new DialogController();
  const storage = new MemoryStorage();
  const store = new EditorStore({ project, projectPath: "tour.json" }, { notify: notifier.notify });
  let prepared = 0;
  const makeFiles: MakeFiles = async (p) => {
    prepared += 1;
    return filesOf(p);
  };
  const controller = new PublishController({ store, notifier, dialogs, storage }, { service: url, makeFiles, ...options });
  controllers.push(controller);
  const toasts = () => notifier.getState().map((t) => [t.message, t.tone]);
  return { store, notifier, dialogs, storage, controller, toasts, prepared: () => prepared };
}

async function until(condition: () => boolean, what = "condition"): Promise<void> {
  const deadline = Date.now() + 15_000;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

describe("the publishing controller", () => {
  it("publishes, keeps the record outside the undo history, and no older document brings the old record back", async () => {
    const local = await service();
    const { store, storage, controller, toasts } = setUp(local.url);
    await controller.refresh();
    expect(controller.getState()).toMatchObject({ service: "ready", limits: local.limits });
    const before = store.getState().project;
    const historyBefore = store.getState().history;
    await controller.publish("Harbour Walk!");
    const record = controller.record()!;
    expect(record).toMatchObject({ server: local.url, publishedFrom: "2026-03-01T10:00:00.000Z" });
    expect(record.slug).toMatch(/^harbour-walk-[a-z0-9]{5}$/);
    expect(toasts()).toContainEqual(["Your tour is online", "success"]);
    const state = store.getState();
    expect(state.project.publish).toEqual(record);
    expect(state.project.updatedAt).toBe(before.updatedAt);
    expect(state.history).toBe(historyBefore);
    expect(state.unsaved).toBe(true);
    expect(JSON.parse(storage.getItem(PUBLISHED_TOURS_KEY)!)[before.id]).toEqual(record);
    expect([...local.tours.values()][0]).toMatchObject({ title: "Harbour Walk", status: "live", installId: expect.stringMatching(/^[0-9a-f]{32}$/) });

    // A save or export that began before the publish ends by putting its touched copy back.
    store.replaceDocument(touchProject(before));
    expect(store.getState().project.publish).toEqual(record);
    store.markSaved(store.getState().project, "tour.json");

    // Updating later keeps the link and says so.
    store.commit({ ...store.getState().project, name: "Harbour Walk at Night" }, { history: PUSH, toast: null });
    await controller.publish();
    expect(controller.record()).toMatchObject({ tourId: record.tourId, url: record.url });
    expect(controller.record()!.publishedFrom).toBe(store.getState().project.updatedAt);
    expect(toasts()).toContainEqual(["Tour updated - same link", "success"]);
  });

  it("pauses an upload while offline and resumes from the file check with the files already hashed", async () => {
    const first = await service();
    const port = Number(new URL(first.url).port);
    let dropped = false;
    let made = 0;
    const { controller, toasts } = setUp(first.url, {
      makeFiles: async (p) => {
        made += 1;
        // The connection goes away after the link was reserved.
        if (!dropped) {
          dropped = true;
          await first.close();
        }
        return filesOf(p);
      },
    });
    await controller.refresh();
    await controller.publish("harbour");
    expect(controller.getState()).toMatchObject({ upload: "waiting", service: "offline", progress: null, error: null });
    const pending = controller.record()!;
    expect(pending.publishedAt).toBeUndefined();

    const again = await service({ port, dataDir: first.dataDir });
    await controller.tryNow();
    await until(() => controller.getState().upload === "idle", "the resumed upload");
    expect(controller.getState().error).toBeNull();
    expect(again.log.map((entry) => entry.route).filter((route) => route !== "tour")).toEqual(["status", "check", "upload", "upload", "publish"]);
    expect(controller.record()).toMatchObject({ tourId: pending.tourId, publishedAt: expect.any(String) });
    expect(toasts()).toContainEqual(["Your tour is online", "success"]);
    // Made once: the resumed upload did not prepare the tour again.
    expect(made).toBe(1);
  });

  it("marks a tour gone on 410 or 403 and lets the author get a new link", async () => {
    const local = await service();
    const { controller } = setUp(local.url);
    await controller.refresh();
    await controller.publish("harbour");
    const old = controller.record()!;
    for (const kind of ["410", "403"] as const) {
      local.faults.push({ route: "tour", kind });
      await controller.refresh();
      expect(controller.tourFacts(old).gone).toMatch(/You can publish it again under a new link\.$/);
      await controller.refresh();
      expect(controller.tourFacts(old).gone).toBeUndefined();
    }
    local.markGone(old.tourId);
    await controller.refresh();
    expect(controller.tourFacts(old).gone).toBeDefined();
    controller.newLink();
    expect(controller.record()).toBeNull();
    await controller.publish("harbour");
    expect(controller.record()!.tourId).not.toBe(old.tourId);
    expect(controller.getState().error).toBeNull();
  });

  it("keeps the newest status answer, and polls ever more slowly while nothing answers", async () => {
    const local = await service();
    let hold: Promise<void> | null = null;
    const delayed: typeof fetch = async (input, init) => {
      const answer = await fetch(input, init);
      if (hold && String(input).endsWith("/status")) await hold;
      return answer;
    };
    const { controller } = setUp(local.url, { fetch: delayed });
    local.setStatus(false, "Back at noon");
    let release!: () => void;
    hold = new Promise((resolve) => (release = resolve));
    const older = controller.refresh();
    await until(() => local.log.length === 1, "the first status call");
    hold = null;
    local.setStatus(true);
    await controller.refresh();
    expect(controller.getState().service).toBe("ready");
    release();
    await older;
    expect(controller.getState().service).toBe("ready");

    await local.close();
    const waits: number[] = [];
    for (let i = 0; i < 8; i += 1) {
      await controller.refresh();
      waits.push(controller.pollDelay());
    }
    expect(controller.getState()).toMatchObject({ service: "offline", unreachable: "offline" });
    expect(waits).toEqual([20_000, 20_000, 20_000, 40_000, 80_000, 160_000, 300_000, 300_000]);
  });

  it("takes a tour offline after asking, and reports a failure in the danger tone", async () => {
    const local = await service();
    const { controller, dialogs, toasts } = setUp(local.url);
    await controller.refresh();
    await controller.publish("harbour");
    const record = controller.record()!;
    const answer = async (yes: boolean) => {
      await until(() => dialogs.current !== undefined, "the confirmation");
      const request = dialogs.current!;
      expect(request.kind).toBe("confirm");
      if (request.kind === "confirm") {
        expect(request.options).toMatchObject({ title: "Take this tour offline?", confirmLabel: "Take offline", tone: "danger" });
        expect(request.options.message).toBe(`${record.url} will stop working until you publish again. The link stays yours.`);
        request.answer(yes);
      }
    };
    local.faults.push({ route: "offline", kind: "500" });
    const failing = controller.takeOffline();
    await answer(true);
    await failing;
    expect(toasts()).toContainEqual(["The publishing service had a problem.", "danger"]);
    expect(controller.record()!.offlineSince).toBeUndefined();

    const taking = controller.takeOffline();
    await answer(true);
    await taking;
    expect(toasts()).toContainEqual(["Tour taken offline", "success"]);
    expect(controller.record()!.offlineSince).toEqual(expect.any(String));
    expect(controller.tourFacts(controller.record()).tourStatus?.status).toBe("offline");
    expect((await fetch(record.url)).status).toBe(404);
  });
});

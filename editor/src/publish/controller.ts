// The publishing panel's engine: the service and tour status with their polling, the one upload
// at a time (paused while offline and resumed from the file check), taking a tour offline, and
// keeping the publish record in both of its places.
import { validateProject, type PublishRecord, type TourProject } from "../../../model";
import { prepareOutput } from "../export/prepare";
import { Observable } from "../shell/observable";
import type { EditorServices } from "../shell/services";
import { isPublishError, PublishClient, PublishError, type ServiceLimits, type TourStatus } from "./client";
import { serviceAddress } from "./config";
import { tourFiles } from "./files";
import { normaliseLinkName } from "./linkName";
import { progressOf, type PublishProgress } from "./progress";
import { asRecord, currentRecord, installId, sameRecord, withRecord, writePublishedTour } from "./records";
import { tourAddress } from "./share";
import { defaultSleep, hashFiles, sendAndPublish, type HashedFile, type PublishFile, type Report, type Sleep } from "./upload";
import type { ServiceState, UploadState } from "./view";

export const POLL_MS = 20_000;
export const MAX_POLL_MS = 5 * 60_000;
// Polls at the plain interval this many times before each next wait doubles.
const STEADY_POLLS = 3;

export interface PublishState {
  connected: boolean;
  service: ServiceState;
  unreachable?: "offline" | "blocked";
  pauseMessage?: string;
  limits?: ServiceLimits;
  /** The tour status and the tour it belongs to. */
  tourStatus?: TourStatus;
  statusTourId?: string;
  gone?: string;
  goneTourId?: string;
  upload: UploadState;
  progress: PublishProgress | null;
  error: string | null;
}

type Services = Pick<EditorServices, "store" | "notifier" | "dialogs" | "storage" | "bridge">;

export type MakeFiles = (project: TourProject, report: Report) => Promise<PublishFile[]>;

export interface PublishOptions {
  service?: string;
  fetch?: typeof fetch;
  sleep?: Sleep;
  makeFiles?: MakeFiles;
  now?: () => Date;
  /** Whether the browser reports a connection; the window's events keep it current when attached. */
  online?: () => boolean;
}

// One publish: what it started from, and what it has done so far.
interface Job {
  projectId: string;
  project: TourProject;
  title: string;
  slug: string;
  publishedBefore: boolean;
  record: PublishRecord | null;
  hashed: HashedFile[] | null;
}

function defaultMakeFiles(services: Services): MakeFiles {
  return async (project, report) => {
    const prepared = await prepareOutput(project, {
      optimiseImages: true,
      onProgress: (done, total) => report({ stage: "preparing", done, total }),
    });
    report({ stage: "preparing" });
    const bridge = services.bridge;
    return tourFiles(prepared, { convertFileSrc: bridge ? (path) => bridge.convertFileSrc(path) : undefined });
  };
}

const GONE_STATUSES = new Set([403, 410]);
const isGone = (error: unknown) => isPublishError(error) && GONE_STATUSES.has(error.status ?? 0);

export class PublishController extends Observable<PublishState> {
  readonly service: string;
  readonly client: PublishClient;
  private readonly sleep: Sleep;
  private readonly makeFiles: MakeFiles;
  private readonly now: () => Date;
  private readonly online: () => boolean;
  // The newest record this page saved for each project: a save or an undo finishing later with an
  // older copy of the document must not bring an older record back.
  private readonly authority = new Map<string, PublishRecord | null>();
  private waiting: Job | null = null;
  private attachments = 0;
  private life = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private failures = 0;
  private statusAsked = 0;
  private statusApplied = 0;
  private tourAsked = 0;
  private tourApplied = 0;
  private watchedTour: string | null = null;
  private unwatch: (() => void) | null = null;

  constructor(
    private readonly services: Services,
    options: PublishOptions = {},
  ) {
    super({ connected: true, service: "loading", upload: "idle", progress: null, error: null });
    this.service = options.service ?? serviceAddress();
    this.client = new PublishClient(this.service, options.fetch);
    this.sleep = options.sleep ?? defaultSleep;
    this.makeFiles = options.makeFiles ?? defaultMakeFiles(services);
    this.now = options.now ?? (() => new Date());
    this.online = options.online ?? (() => typeof navigator === "undefined" || navigator.onLine !== false);
    this.state = { ...this.state, connected: this.online() };
    this.unwatch = services.store.subscribe(() => this.keepRecord());
  }

  private patch(changes: Partial<PublishState>): void {
    this.setState({ ...this.state, ...changes });
  }

  private get project(): TourProject {
    return this.services.store.getState().project;
  }

  /** The open project's record for this service, or none. */
  record(): PublishRecord | null {
    return currentRecord(this.project, this.services.storage, this.service);
  }

  projectBlocked(project: TourProject = this.project): boolean {
    return project.scenes.length === 0 || validateProject(project).length > 0;
  }

  /** The status known for this record's tour, and whether the service called it gone. */
  tourFacts(record: PublishRecord | null): { tourStatus?: TourStatus; gone?: string } {
    if (!record) return {};
    return {
      tourStatus: this.state.statusTourId === record.tourId ? this.state.tourStatus : undefined,
      gone: this.state.goneTourId === record.tourId ? this.state.gone : undefined,
    };
  }

  // Writes the record (or none) into the page's map and into the document, outside the undo history.
  private saveRecord(projectId: string, record: PublishRecord | null): void {
    writePublishedTour(this.services.storage, projectId, record);
    this.authority.set(projectId, record);
    this.keepRecord();
  }

  private keepRecord(): void {
    const { store } = this.services;
    const project = store.getState().project;
    if (!this.authority.has(project.id)) return;
    const record = this.authority.get(project.id) ?? null;
    if (!sameRecord(asRecord(project.publish), record)) {
      store.replaceDocument(withRecord(project, record));
      store.markUnsaved();
    }
    const tourId = this.record()?.tourId ?? null;
    if (tourId !== this.watchedTour) {
      this.watchedTour = tourId;
      if (this.attachments > 0 && tourId) void this.refresh();
    }
  }

  /** The panel is shown: listen to the connection, refresh and poll. Answers the detach. */
  attach(): () => void {
    this.attachments += 1;
    const life = ++this.life;
    const onOnline = () => {
      this.patch({ connected: true });
      this.failures = 0;
      void this.refresh();
    };
    const onOffline = () => this.patch({ connected: false });
    if (typeof window !== "undefined") {
      window.addEventListener("online", onOnline);
      window.addEventListener("offline", onOffline);
    }
    this.watchedTour = this.record()?.tourId ?? null;
    this.patch({ connected: this.online() });
    void this.refresh();
    return () => {
      if (typeof window !== "undefined") {
        window.removeEventListener("online", onOnline);
        window.removeEventListener("offline", onOffline);
      }
      this.attachments -= 1;
      if (this.life === life) this.life += 1;
      this.clearTimer();
    };
  }

  dispose(): void {
    this.clearTimer();
    this.unwatch?.();
    this.unwatch = null;
    this.life += 1;
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /** The wait before the next poll: 20 s, and after a few fruitless polls ever longer, up to 5 minutes. */
  pollDelay(): number {
    const steps = Math.max(0, this.failures - STEADY_POLLS);
    return Math.min(MAX_POLL_MS, POLL_MS * 2 ** steps);
  }

  private schedule(): void {
    this.clearTimer();
    if (this.attachments === 0 && !this.waiting) return;
    const s = this.state;
    if (s.service === "ready" && s.upload !== "waiting") return;
    const life = this.life;
    this.timer = setTimeout(() => {
      this.timer = null;
      if (life === this.life || this.waiting) void this.refresh();
    }, this.pollDelay());
  }

  /** "Try now" and "Try again": at once, and the polling starts again from its short wait. */
  tryNow(): Promise<void> {
    this.failures = 0;
    return this.refresh();
  }

  async refresh(): Promise<void> {
    const life = this.life;
    const asked = ++this.statusAsked;
    let ready = false;
    try {
      const status = await this.client.status();
      if (asked < this.statusApplied || (life !== this.life && !this.waiting)) return;
      this.statusApplied = asked;
      ready = status.publishing;
      this.patch({ service: status.publishing ? "ready" : "paused", pauseMessage: status.message, limits: status.limits, unreachable: undefined });
    } catch (error) {
      if (asked < this.statusApplied || (life !== this.life && !this.waiting)) return;
      this.statusApplied = asked;
      this.patch({ service: "offline", unreachable: isPublishError(error) && error.code === "blocked" ? "blocked" : "offline" });
    }
    this.failures = ready ? 0 : this.failures + 1;
    if (this.state.service !== "offline") await this.refreshTour(life);
    if (ready && this.waiting && this.state.upload === "waiting") {
      const job = this.waiting;
      void this.run(job);
      return;
    }
    this.schedule();
  }

  private async refreshTour(life: number): Promise<void> {
    const record = this.record();
    if (!record) return;
    const asked = ++this.tourAsked;
    try {
      const status = await this.client.tourStatus(record);
      if (asked < this.tourApplied || life !== this.life) return;
      this.tourApplied = asked;
      this.patch({ tourStatus: status, statusTourId: record.tourId, ...(this.state.goneTourId === record.tourId ? { gone: undefined, goneTourId: undefined } : {}) });
    } catch (error) {
      if (asked < this.tourApplied || life !== this.life) return;
      this.tourApplied = asked;
      if (isGone(error)) this.patch({ gone: (error as PublishError).message, goneTourId: record.tourId });
    }
  }

  /** "Publish tour", "Finish publishing", "Publish again", "Update tour". */
  async publish(linkName = ""): Promise<void> {
    const s = this.state;
    if (!s.limits || s.upload === "running") return;
    this.waiting = null;
    const project = this.project;
    const record = this.record();
    const job: Job = {
      projectId: project.id,
      project,
      title: project.name?.trim() || "Virtual tour",
      slug: normaliseLinkName(linkName),
      publishedBefore: !!record?.publishedAt,
      record,
      hashed: null,
    };
    await this.run(job);
  }

  private report: Report = (stage) => this.patch({ progress: progressOf(stage) });

  private async run(job: Job): Promise<void> {
    this.clearTimer();
    this.patch({ error: null, upload: "running", progress: { label: "Preparing your tour" } });
    try {
      if (!job.record) {
        const created = await this.client.createTour(job.title, job.slug, installId(this.services.storage));
        const url = tourAddress(created.url, this.service);
        if (!url) throw new PublishError("The publishing service gave the tour an address Orbisk Studio doesn't accept.", "bad_answer");
        job.record = { server: this.service, tourId: created.tourId, slug: created.slug, url, ownerKey: created.ownerKey };
        // Kept at once, so the link stays the author's even if the upload stops here.
        this.saveRecord(job.projectId, job.record);
      }
      if (!job.hashed) {
        const files = await this.makeFiles(job.project, this.report);
        job.hashed = await hashFiles(files, this.state.limits!, this.report);
      }
      const result = await sendAndPublish(this.client, job.record, job.title, job.hashed, this.report, this.sleep);
      const saved: PublishRecord = {
        ...job.record,
        url: tourAddress(result.url, this.service) ?? job.record.url,
        publishedAt: result.updatedAt ?? this.now().toISOString(),
        publishedFrom: job.project.updatedAt,
      };
      delete saved.offlineSince;
      this.waiting = null;
      this.saveRecord(job.projectId, saved);
      this.patch({ tourStatus: { ...result, status: result.status ?? "live" }, statusTourId: saved.tourId, upload: "idle" });
      this.services.notifier.notify(job.publishedBefore ? "Tour updated - same link" : "Your tour is online", "success");
    } catch (error) {
      if (isPublishError(error) && error.code === "offline") {
        this.waiting = job;
        this.patch({ service: "offline", unreachable: "offline", upload: "waiting" });
      } else {
        this.waiting = null;
        const message = error instanceof Error && error.message ? error.message : "Publishing failed. Please try again.";
        this.patch({ upload: "idle", error: message });
        if (isGone(error) && job.record) this.patch({ gone: message, goneTourId: job.record.tourId });
      }
    } finally {
      this.patch({ progress: null });
      this.schedule();
    }
  }

  /** "Take offline", after the author confirms. */
  async takeOffline(): Promise<void> {
    const record = this.record();
    const address = record ? tourAddress(record.url, this.service) : null;
    if (!record || !address) return;
    const projectId = this.project.id;
    const yes = await this.services.dialogs.confirm({
      title: "Take this tour offline?",
      message: `${address} will stop working until you publish again. The link stays yours.`,
      confirmLabel: "Take offline",
      tone: "danger",
    });
    if (!yes) return;
    try {
      const answer = await this.client.takeOffline(record);
      this.saveRecord(projectId, { ...record, offlineSince: this.now().toISOString() });
      this.patch({ tourStatus: { ...answer, status: answer.status ?? "offline" }, statusTourId: record.tourId });
      this.services.notifier.notify("Tour taken offline", "success");
    } catch (error) {
      if (isGone(error)) this.patch({ gone: (error as PublishError).message, goneTourId: record.tourId });
      this.services.notifier.notify(error instanceof Error && error.message ? error.message : "Couldn't take the tour offline.", "danger");
    }
  }

  /** After the service dropped the tour: forget its record, so a new link can be made. */
  newLink(): void {
    const record = this.record();
    if (!record || this.state.upload !== "idle") return;
    this.saveRecord(this.project.id, null);
    this.patch({ gone: undefined, goneTourId: undefined, tourStatus: undefined, statusTourId: undefined, error: null });
  }

  dismissError(): void {
    this.patch({ error: null });
  }
}

const controllers = new WeakMap<object, PublishController>();

/** The one publishing controller of an editor page. */
export function publishControllerFor(services: Services): PublishController {
  let controller = controllers.get(services);
  if (!controller) {
    controller = new PublishController(services);
    controllers.set(services, controller);
  }
  return controller;
}

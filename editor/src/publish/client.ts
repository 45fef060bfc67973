// The calls the editor makes to the tour-hosting service, and how their failures read. The owner
// key travels only in the Authorization header of calls to the record's own service, and only
// over https (or plain http on this machine); no failure text ever carries it.
import type { PublishRecord } from "../../../model";
import { carriesKeysSafely } from "./config";

export const OFFLINE_TEXT = "Can't reach the publishing service. Check your internet connection and try again.";
export const BLOCKED_TEXT =
  "Your internet works, but the publishing service refused the connection from Orbisk Studio. Try again later; if it keeps happening, a firewall or proxy may be blocking it.";
export const INSECURE_TEXT = "This tour's publishing service doesn't use a secure (https) address, so Orbisk Studio won't send it the tour's key.";

export type PublishErrorCode = "offline" | "blocked" | "insecure" | "http_error" | "file_too_large" | "tour_too_large" | "bad_answer" | (string & {});

export class PublishError extends Error {
  constructor(
    message: string,
    readonly code: PublishErrorCode,
    readonly status?: number,
  ) {
    super(message);
    this.name = "PublishError";
  }
}

export const isPublishError = (error: unknown): error is PublishError => error instanceof PublishError;

/**
 * Retried by the upload: the network, or the service failing on its side. A request refused while
 * the service still answers looks, from a page, just like a connection dropped halfway, so it is
 * tried again too; a lasting refusal ends the upload with its own text.
 */
export const isTransient = (error: unknown): boolean =>
  isPublishError(error) && (error.code === "offline" || error.code === "blocked" || (error.status ?? 0) >= 500);

export interface ServiceLimits {
  maxFileBytes: number;
  maxTourBytes: number;
}

export interface ServiceStatus {
  publishing: boolean;
  message?: string;
  limits?: ServiceLimits;
}

export interface CreatedTour {
  tourId: string;
  slug: string;
  url: string;
  ownerKey: string;
}

export interface TourStatus {
  status?: string;
  url?: string;
  updatedAt?: string;
}

export interface FileEntry {
  path: string;
  sha256: string;
  size: number;
}

export type Fetch = typeof fetch;

interface CallOptions {
  method?: string;
  key?: string;
  json?: unknown;
  body?: Blob | Uint8Array<ArrayBuffer>;
}

const limitNumber = (value: unknown) => (typeof value === "number" && Number.isFinite(value) && value > 0 ? value : null);

function readLimits(value: unknown): ServiceLimits | undefined {
  if (!value || typeof value !== "object") return undefined;
  const v = value as Record<string, unknown>;
  const maxFileBytes = limitNumber(v.maxFileBytes);
  const maxTourBytes = limitNumber(v.maxTourBytes);
  return maxFileBytes && maxTourBytes ? { maxFileBytes, maxTourBytes } : undefined;
}

/** A text from the service with any trace of the key taken out. */
function withoutSecret(text: string, key: string | undefined): string {
  return key && key.length >= 4 ? text.split(key).join("•••") : text;
}

export class PublishClient {
  constructor(
    readonly service: string,
    private readonly fetcher: Fetch = (...args) => fetch(...args),
  ) {}

  private async call(path: string, options: CallOptions = {}): Promise<unknown> {
    const address = `${this.service}/api/v1${path}`;
    const headers: Record<string, string> = {};
    if (options.key !== undefined) {
      if (!carriesKeysSafely(this.service)) throw new PublishError(INSECURE_TEXT, "insecure");
      headers.Authorization = `Bearer ${options.key}`;
    }
    let body: BodyInit | undefined;
    if (options.json !== undefined) {
      headers["Content-Type"] = "application/json";
      body = JSON.stringify(options.json);
    } else if (options.body !== undefined) {
      headers["Content-Type"] = "application/octet-stream";
      body = options.body;
    }
    let response: Response;
    try {
      response = await this.fetcher(address, { method: options.method ?? "GET", headers, body, cache: "no-store", credentials: "omit", redirect: "error" });
    } catch {
      throw await this.unreachable();
    }
    let text = "";
    try {
      text = await response.text();
    } catch {
      throw await this.unreachable();
    }
    let answer: unknown = null;
    if (text.trim() !== "") {
      try {
        answer = JSON.parse(text);
      } catch {
        answer = null;
      }
    }
    if (!response.ok) {
      const fields = answer && typeof answer === "object" ? (answer as Record<string, unknown>) : {};
      const message = typeof fields.error === "string" && fields.error.trim() ? fields.error.trim() : `The publishing service answered ${response.status}.`;
      const code = typeof fields.code === "string" && fields.code ? fields.code : "http_error";
      throw new PublishError(withoutSecret(message, options.key), code, response.status);
    }
    return answer;
  }

  // A request that could not be made: a page-level check cannot see why, but a request that needs
  // no permission from the service tells a refusing service (CORS) from no network at all.
  private async unreachable(): Promise<PublishError> {
    if (typeof navigator !== "undefined" && navigator.onLine === false) return new PublishError(OFFLINE_TEXT, "offline");
    try {
      await this.fetcher(`${this.service}/api/v1/status`, { mode: "no-cors", cache: "no-store", credentials: "omit" });
      return new PublishError(BLOCKED_TEXT, "blocked");
    } catch {
      return new PublishError(OFFLINE_TEXT, "offline");
    }
  }

  private keyOf(record: PublishRecord): string {
    // A key is only ever sent back to the service that issued it.
    if (record.server !== this.service) throw new PublishError("This tour belongs to another publishing service.", "wrong_service");
    return record.ownerKey;
  }

  async status(): Promise<ServiceStatus> {
    const answer = (await this.call("/status")) as Record<string, unknown> | null;
    if (!answer || typeof answer !== "object") throw new PublishError("The publishing service gave an answer Orbisk Studio can't read.", "bad_answer");
    return {
      publishing: answer.publishing === true,
      message: typeof answer.message === "string" && answer.message.trim() ? answer.message.trim() : undefined,
      limits: readLimits(answer.limits),
    };
  }

  async createTour(title: string, slug: string, installId: string): Promise<CreatedTour> {
    const answer = (await this.call("/tours", { method: "POST", json: { title, slug, installId, addCode: true } })) as Record<string, unknown> | null;
    const fields = ["tourId", "slug", "url", "ownerKey"] as const;
    if (!answer || fields.some((field) => typeof answer[field] !== "string" || answer[field] === ""))
      throw new PublishError("The publishing service gave an answer Orbisk Studio can't read.", "bad_answer");
    return { tourId: answer.tourId as string, slug: answer.slug as string, url: answer.url as string, ownerKey: answer.ownerKey as string };
  }

  private tourPath(record: PublishRecord, rest = ""): string {
    return `/tours/${encodeURIComponent(record.tourId)}${rest}`;
  }

  async tourStatus(record: PublishRecord): Promise<TourStatus> {
    return readTourStatus(await this.call(this.tourPath(record), { key: this.keyOf(record) }));
  }

  async takeOffline(record: PublishRecord): Promise<TourStatus> {
    return readTourStatus(await this.call(this.tourPath(record), { method: "DELETE", key: this.keyOf(record) }));
  }

  async check(record: PublishRecord, files: readonly FileEntry[]): Promise<string[]> {
    const answer = (await this.call(this.tourPath(record, "/check"), { method: "POST", key: this.keyOf(record), json: { files } })) as Record<string, unknown> | null;
    const missing = answer?.missing;
    if (!Array.isArray(missing)) throw new PublishError("The publishing service gave an answer Orbisk Studio can't read.", "bad_answer");
    return missing.filter((value): value is string => typeof value === "string");
  }

  /** Sends one file's bytes; any success, an empty 204 included, counts. */
  async uploadBlob(record: PublishRecord, sha256: string, body: Blob | Uint8Array<ArrayBuffer>): Promise<void> {
    await this.call(this.tourPath(record, `/blobs/${sha256}`), { method: "PUT", key: this.keyOf(record), body });
  }

  async publish(record: PublishRecord, title: string, files: readonly FileEntry[]): Promise<TourStatus> {
    return readTourStatus(await this.call(this.tourPath(record, "/publish"), { method: "POST", key: this.keyOf(record), json: { title, files } }));
  }
}

function readTourStatus(answer: unknown): TourStatus {
  const fields = answer && typeof answer === "object" ? (answer as Record<string, unknown>) : {};
  const status: TourStatus = {};
  if (typeof fields.status === "string") status.status = fields.status;
  if (typeof fields.url === "string") status.url = fields.url;
  if (typeof fields.updatedAt === "string") status.updatedAt = fields.updatedAt;
  return status;
}

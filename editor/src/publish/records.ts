// The publish record of a project and the two places it is kept: the document's `publish` and
// the page's map from project id to record, so that a link survives a project that was never saved.
import type { PublishRecord, TourProject } from "../../../model";
import type { KeyValueStorage } from "../shell/preferences";
import { tourAddress } from "./share";

export const INSTALL_ID_KEY = "orbisk-install-id";
export const PUBLISHED_TOURS_KEY = "orbisk-published-tours";
export const NO_STORAGE_INSTALL = "no-storage-install";

function randomHex(bytes: number): string {
  const values = new Uint8Array(bytes);
  crypto.getRandomValues(values);
  return [...values].map((b) => b.toString(16).padStart(2, "0")).join("");
}

/** This installation's id, made once. */
export function installId(storage: KeyValueStorage | undefined): string {
  if (!storage) return NO_STORAGE_INSTALL;
  try {
    const kept = storage.getItem(INSTALL_ID_KEY);
    if (kept && /^[0-9a-f]{32}$/.test(kept)) return kept;
    const made = randomHex(16);
    storage.setItem(INSTALL_ID_KEY, made);
    return storage.getItem(INSTALL_ID_KEY) === made ? made : NO_STORAGE_INSTALL;
  } catch {
    return NO_STORAGE_INSTALL;
  }
}

const isText = (value: unknown): value is string => typeof value === "string";

/** A stored value that has the fields a record needs; anything else counts as none. */
export function asRecord(value: unknown): PublishRecord | null {
  if (!value || typeof value !== "object") return null;
  const r = value as Record<string, unknown>;
  if (![r.server, r.tourId, r.slug, r.url, r.ownerKey].every(isText)) return null;
  const record: PublishRecord = { server: r.server as string, tourId: r.tourId as string, slug: r.slug as string, url: r.url as string, ownerKey: r.ownerKey as string };
  if (isText(r.publishedAt)) record.publishedAt = r.publishedAt;
  if (isText(r.publishedFrom)) record.publishedFrom = r.publishedFrom;
  if (isText(r.offlineSince)) record.offlineSince = r.offlineSince;
  return record;
}

export function readPublishedTours(storage: KeyValueStorage | undefined): Record<string, unknown> {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(PUBLISHED_TOURS_KEY) ?? "{}");
    return parsed && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** Writes or removes one project's entry; answers whether the storage took it. */
export function writePublishedTour(storage: KeyValueStorage | undefined, projectId: string, record: PublishRecord | null): boolean {
  if (!storage) return false;
  const map = readPublishedTours(storage);
  if (record) map[projectId] = record;
  else delete map[projectId];
  try {
    storage.setItem(PUBLISHED_TOURS_KEY, JSON.stringify(map));
    return true;
  } catch {
    return false;
  }
}

/**
 * The project's record for this service: the document's, else the stored one, else none. A record
 * of another service, or whose address is not one of this service's tours, counts as none.
 */
export function currentRecord(project: Pick<TourProject, "id" | "publish">, storage: KeyValueStorage | undefined, service: string): PublishRecord | null {
  const own = asRecord(project.publish) ?? asRecord(readPublishedTours(storage)[project.id]);
  return own && own.server === service && tourAddress(own.url, service) !== null ? own : null;
}

/** The document carrying this record (or none), every other field kept. */
export function withRecord(project: TourProject, record: PublishRecord | null): TourProject {
  const next: TourProject = { ...project };
  if (record) next.publish = record;
  else delete next.publish;
  return next;
}

export function sameRecord(a: PublishRecord | null | undefined, b: PublishRecord | null | undefined): boolean {
  if (!a || !b) return !a && !b;
  const keys: (keyof PublishRecord)[] = ["server", "tourId", "slug", "url", "ownerKey", "publishedAt", "publishedFrom", "offlineSince"];
  return keys.every((key) => a[key] === b[key]);
}

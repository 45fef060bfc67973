// Putting a tour's files on the service: each file is read and hashed on its own, as a stream, and
// dropped again; the service is asked which hashes it lacks; those are sent one at a time, each
// retried on network and server failures; the publish call then names the full file list.
import { sha256 } from "@noble/hashes/sha2.js";
import type { PublishRecord } from "../../../model";
import { isTransient, PublishError, type FileEntry, type PublishClient, type ServiceLimits, type TourStatus } from "./client";

const MIB = 1024 * 1024;
export const RETRY_DELAYS_MS = [1000, 4000] as const;

/** One file of the tour: its package path, the name the author knows it by, and its bytes on demand. */
export interface PublishFile {
  path: string;
  displayName: string;
  open(): Promise<Blob>;
}

export interface HashedFile extends FileEntry {
  file: PublishFile;
}

export type UploadStage =
  | { stage: "preparing"; done?: number; total?: number }
  | { stage: "checking"; index: number; count: number }
  | { stage: "uploading"; sent: number; total: number }
  | { stage: "finishing" };

export type Report = (stage: UploadStage) => void;
export type Sleep = (ms: number) => Promise<void>;

export const defaultSleep: Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Whole mebibytes, rounded up so a size just over a limit never reads as the limit, at least 1. */
export function limitSize(bytes: number): string {
  return `${Math.max(1, Math.ceil(bytes / MIB - 1e-9))} MB`;
}

export function fileTooLargeText(name: string, size: number, limit: number): string {
  return `"${name}" is ${limitSize(size)}. One file can be at most ${limitSize(limit)} for now. Try a shorter or smaller video.`;
}

export function tourTooLargeText(total: number, limit: number): string {
  return `This tour is ${limitSize(total)}. A published tour can be at most ${limitSize(limit)} for now.`;
}

const hex = (bytes: Uint8Array) => Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");

// Files up to this size are hashed whole by the browser's native digest; larger ones in chunks.
export const WHOLE_HASH_BYTES = 16 * MIB;

/** The lower-case hex SHA-256 of a blob; a large one is read in chunks so only one chunk is held at a time. */
export async function blobSha256(blob: Blob): Promise<string> {
  if (blob.size <= WHOLE_HASH_BYTES && globalThis.crypto?.subtle) {
    return hex(new Uint8Array(await crypto.subtle.digest("SHA-256", await blob.arrayBuffer())));
  }
  const hash = sha256.create();
  const reader = blob.stream().getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    hash.update(value);
  }
  return hex(hash.digest());
}

/** Steps 1 and 2: sizes against the limits (before anything is sent) and each file's hash. */
export async function hashFiles(files: readonly PublishFile[], limits: ServiceLimits, report: Report): Promise<HashedFile[]> {
  const hashed: HashedFile[] = [];
  let total = 0;
  for (const [index, file] of files.entries()) {
    report({ stage: "checking", index, count: files.length });
    const blob = await file.open();
    if (blob.size > limits.maxFileBytes) throw new PublishError(fileTooLargeText(file.displayName, blob.size, limits.maxFileBytes), "file_too_large");
    hashed.push({ path: file.path, sha256: await blobSha256(blob), size: blob.size, file });
    total += blob.size;
  }
  if (total > limits.maxTourBytes) throw new PublishError(tourTooLargeText(total, limits.maxTourBytes), "tour_too_large");
  return hashed;
}

export const entriesOf = (files: readonly HashedFile[]): FileEntry[] => files.map(({ path, sha256: hash, size }) => ({ path, sha256: hash, size }));

async function withRetries<T>(work: () => Promise<T>, sleep: Sleep): Promise<T> {
  for (let attempt = 0; ; attempt += 1) {
    try {
      return await work();
    } catch (error) {
      if (attempt >= RETRY_DELAYS_MS.length || !isTransient(error)) throw error;
      await sleep(RETRY_DELAYS_MS[attempt]);
    }
  }
}

/** Steps 3 and 4, from already hashed files: what a paused upload resumes with. */
export async function sendAndPublish(
  client: PublishClient,
  record: PublishRecord,
  title: string,
  files: readonly HashedFile[],
  report: Report,
  sleep: Sleep = defaultSleep,
): Promise<TourStatus> {
  const entries = entriesOf(files);
  const missing = new Set(await client.check(record, entries));
  const toSend: HashedFile[] = [];
  const seen = new Set<string>();
  for (const file of files) {
    if (!missing.has(file.sha256) || seen.has(file.sha256)) continue;
    seen.add(file.sha256);
    toSend.push(file);
  }
  const total = toSend.reduce((sum, file) => sum + file.size, 0);
  let sent = 0;
  report({ stage: "uploading", sent, total });
  for (const file of toSend) {
    await withRetries(async () => client.uploadBlob(record, file.sha256, await file.file.open()), sleep);
    sent += file.size;
    report({ stage: "uploading", sent, total });
  }
  report({ stage: "finishing" });
  return client.publish(record, title, entries);
}

// Recovery snapshots: where they live and when one is worth offering back.
import { SAMPLE_PATH } from "../shell/constants";

// project.json -> project.recovery.json. None for the sample path (it is not a file), for
// paths that are not project files, and for a snapshot itself.
export function recoveryPathFor(path: string): string | null {
  if (path === SAMPLE_PATH) return null;
  const lower = path.toLowerCase();
  if (!lower.endsWith(".json") || lower.endsWith(".recovery.json")) return null;
  return `${path.slice(0, -".json".length)}.recovery.json`;
}

// Timestamps are ISO texts of one format, so comparing them as text orders them in time.
export function isSnapshotNewer(snapshotUpdatedAt: unknown, documentUpdatedAt: unknown): boolean {
  return String(snapshotUpdatedAt ?? "") > String(documentUpdatedAt ?? "");
}

export function formatLocalDateTime(iso: unknown): string {
  const date = new Date(String(iso ?? ""));
  return Number.isNaN(date.getTime()) ? String(iso ?? "") : date.toLocaleString();
}

export function recoveryOfferMessage(projectName: string, snapshotUpdatedAt: unknown): string {
  return (
    `Orbisk Studio closed before your latest changes to "${projectName}" were saved ` +
    `(last edited ${formatLocalDateTime(snapshotUpdatedAt)}). Restore them?`
  );
}

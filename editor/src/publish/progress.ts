// What the panel's bar says during a publish, from the upload's stage reports.
import type { UploadStage } from "./upload";

export interface PublishProgress {
  label: string;
  /** 0 to 1; absent for an indeterminate bar. */
  fraction?: number;
}

const MIB = 1024 * 1024;

function mebibytes(bytes: number, total: number): string {
  const value = bytes / MIB;
  return total / MIB < 10 ? value.toFixed(1) : String(Math.round(value));
}

const within = (value: number) => Math.min(1, Math.max(0, value));

export function progressOf(report: UploadStage): PublishProgress {
  switch (report.stage) {
    case "preparing": {
      const { done, total } = report;
      // Nothing to prepare reads as the plain stage, never "0 of 0".
      if (total === undefined || total <= 0 || done === undefined) return { label: "Preparing your tour" };
      const shown = Math.min(total, done + (done < total ? 1 : 0));
      return { label: `Preparing photos ${shown} of ${total}`, fraction: within(done / total) * 0.25 };
    }
    case "checking":
      return { label: `Checking files ${Math.min(report.count, report.index + 1)} of ${report.count}`, fraction: 0.25 + within(report.index / report.count) * 0.1 };
    case "uploading":
      if (report.total <= 0) return { label: "Nothing new to upload", fraction: 0.95 };
      return {
        label: `Uploading ${mebibytes(report.sent, report.total)} of ${mebibytes(report.total, report.total)} MB`,
        fraction: 0.35 + within(report.sent / report.total) * 0.6,
      };
    case "finishing":
      return { label: "Almost done", fraction: 0.97 };
  }
}

/** The label as shown, followed by "...". */
export const progressLabel = (progress: PublishProgress) => `${progress.label}...`;

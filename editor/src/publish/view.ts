// What the publishing panel shows, worked out from the record, the service and the connection.
import type { PublishRecord } from "../../../model";
import type { ServiceLimits, TourStatus } from "./client";
import { displayAddress } from "./share";

export type ServiceState = "loading" | "ready" | "paused" | "offline";
export type UploadState = "idle" | "running" | "waiting";
export type TourPhase = "none" | "pending" | "live" | "offline" | "gone";

export interface ViewInput {
  record: PublishRecord | null;
  /** The status of this record's tour, once known. */
  tourStatus?: TourStatus;
  /** The warning when the service said the tour is gone (410) or no longer ours (403). */
  gone?: string;
  connected: boolean;
  service: ServiceState;
  unreachable?: "offline" | "blocked";
  pauseMessage?: string;
  limits?: ServiceLimits;
  upload: UploadState;
  /** The project has validation messages or no scenes. */
  projectBlocked: boolean;
  projectUpdatedAt: string;
}

export interface ConnectionNote {
  title: string;
  text: string;
  action: "Try now" | "Try again";
}

export interface PanelView {
  phase: TourPhase;
  heading: string;
  line: string;
  blocked: string | null;
  note: ConnectionNote | null;
  button: { label: "Finish publishing" | "Publish again" | "Update tour"; prominent: boolean; enabled: boolean } | null;
  changed: string | null;
  /** Publish tour in the setup form, apart from the form's own checks. */
  canPublishNew: boolean;
  sharing: boolean;
  canOpen: boolean;
  canTakeOffline: boolean;
}

export function tourPhase(input: Pick<ViewInput, "record" | "tourStatus" | "gone">): TourPhase {
  const { record, tourStatus, gone } = input;
  if (!record) return "none";
  if (gone) return "gone";
  const status = tourStatus?.status;
  if (!record.publishedAt && status !== "live") return "pending";
  if (status === "live" || (status === undefined && !record.offlineSince)) return "live";
  return "offline";
}

export const PAUSED_TEXT = "Publishing is paused for a moment. Please try again later.";

export function panelView(input: ViewInput): PanelView {
  const phase = tourPhase(input);
  const { record, connected } = input;
  const blocked = input.projectBlocked ? "Fix the items above first." : input.service === "paused" ? input.pauseMessage || PAUSED_TEXT : null;

  let note: ConnectionNote | null = null;
  if (input.upload === "waiting")
    note = { title: "Upload paused: no internet connection.", text: "It continues by itself when you're back online. Files already sent won't be sent again.", action: "Try now" };
  else if (!connected || (input.service === "offline" && input.unreachable !== "blocked"))
    note = {
      title: "No internet connection.",
      text: "Publishing needs internet; everything else in Orbisk Studio works offline. This reconnects by itself.",
      action: "Try again",
    };
  else if (input.service === "offline")
    note = { title: "Can't connect to the publishing service.", text: "Your internet works, but the service didn't accept the connection. This retries by itself.", action: "Try again" };

  let heading = "Get a link to your tour";
  let line = "One click puts your tour online. Share the link on WhatsApp, email or your website.";
  if (phase === "live") {
    heading = "Your tour is online";
    line = connected
      ? "Anyone with the link can open it on a phone, laptop or VR headset."
      : "You're offline, but your tour stays online for visitors. Updating it needs internet.";
  } else if (phase === "pending") {
    heading = "Almost there: finish publishing";
    line = `${displayAddress(record!.url)} is reserved for you. It starts working when the upload finishes.`;
  } else if (phase === "offline") {
    heading = "Your tour is offline";
    line = "The link is still yours. Publish again to bring the tour back.";
  } else if (phase === "gone") {
    heading = "This link no longer works";
    line = input.gone ?? "";
  }

  const usable = !blocked && connected && !!input.limits && input.upload === "idle";
  const changed = !!record && record.publishedFrom !== input.projectUpdatedAt;
  const button =
    phase === "pending" || phase === "offline" || phase === "live"
      ? {
          label: phase === "pending" ? ("Finish publishing" as const) : phase === "offline" ? ("Publish again" as const) : ("Update tour" as const),
          prominent: changed || phase !== "live",
          enabled: usable,
        }
      : null;

  return {
    phase,
    heading,
    line,
    blocked,
    note,
    button,
    changed: phase === "live" && changed ? "You've made changes since publishing. Update to show them (same link)." : null,
    canPublishNew: phase === "none" && usable,
    sharing: phase === "live" || phase === "offline",
    canOpen: phase === "live" && connected,
    canTakeOffline: phase === "live" && connected,
  };
}

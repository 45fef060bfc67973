// What the author is told and how: every report names its tone itself. Nothing derives a tone
// or the choice to show a toast from the words of a message, since those words often hold a
// name the author typed ("Error Room", "Failover", "Wait...").
import { TOAST_MS } from "./constants";

export type ToastTone = "default" | "danger";

// "quiet": remembered as the last report (progress such as "Saving project...") but no toast.
export type NoticeTone = ToastTone | "quiet";

export type Notify = (text: string, tone: NoticeTone) => void;

export interface ToastChoice {
  text: string;
  tone: ToastTone;
}

export interface Toast {
  id: string;
  message: string;
  tone: ToastTone;
}

export function toastLifetime(tone: ToastTone): number {
  return TOAST_MS[tone];
}

// Which messages become toasts, and in which tone.
import { TOAST_MS } from "./constants";

export type ToastTone = "default" | "danger";

export interface Toast {
  id: string;
  message: string;
  tone: ToastTone;
}

// Progress notices ("Saving project...") and the quiet commit messages show no toast.
export function showsToast(message: string): boolean {
  return !(message.endsWith("...") || message === "Unsaved changes" || message.startsWith("Updated "));
}

const DANGER_WORDS = ["fail", "could not", "cannot", "error"];

export function toneForMessage(message: string): ToastTone {
  const lower = message.toLowerCase();
  return DANGER_WORDS.some((word) => lower.includes(word)) ? "danger" : "default";
}

export function toastLifetime(tone: ToastTone): number {
  return TOAST_MS[tone];
}

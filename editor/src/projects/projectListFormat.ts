// How a project and its summary read in the project browser.
import { plural } from "../shell/words";

export function scenesLabel(count: number): string {
  return plural(count, "scene");
}

export function assetsLabel(count: number): string {
  return plural(count, "asset");
}

// "updatedAt" is whole seconds since 1970; 0 means the time is unknown.
export function formatUpdatedAt(seconds: number, now: Date = new Date()): string {
  if (!seconds) return "never saved";
  const date = new Date(seconds * 1000);
  const sameDay = date.toDateString() === now.toDateString();
  return sameDay
    ? `today ${date.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" })}`
    : date.toLocaleDateString(undefined, { year: "numeric", month: "short", day: "numeric" });
}

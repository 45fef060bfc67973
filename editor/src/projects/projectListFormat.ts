// How a project summary reads in the list.

export function scenesLabel(count: number): string {
  return count === 1 ? "1 scene" : `${count} scenes`;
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

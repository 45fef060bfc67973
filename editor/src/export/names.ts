// The names a package is written under.

/** The project file of a package: the project name reduced to letters, digits, "-", "_" and dashes for spaces. */
export function projectFileName(projectName: unknown): string {
  const trimmed = typeof projectName === "string" ? projectName.trim() : "";
  const kept = trimmed
    .replace(/[^\p{L}\p{N}\-_ ]/gu, "")
    .replace(/\s+/g, "-")
    .toLowerCase();
  return `${kept || "vr-tour-project"}.json`;
}

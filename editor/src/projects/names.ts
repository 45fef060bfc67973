// Names and counted words the project lifecycle shows or derives.
import { DEFAULT_PROJECT_NAME } from "../shell/constants";
import { plural } from "../shell/words";

// The file name a browser-mode save offers: "My Tour!" -> "my-tour.json".
export function browserSaveFileName(projectName: string): string {
  const base = projectName
    .trim()
    .replace(/[^\p{L}\p{N}\-_ ]/gu, "")
    .replace(/\s+/g, "-")
    .toLowerCase();
  return `${base || "vr-tour-project"}.json`;
}

// "Untitled VR Tour", or with the smallest number from 2 that no managed project uses.
export function suggestedProjectName(existingNames: readonly string[]): string {
  const taken = new Set(existingNames);
  if (!taken.has(DEFAULT_PROJECT_NAME)) return DEFAULT_PROJECT_NAME;
  let n = 2;
  while (taken.has(`${DEFAULT_PROJECT_NAME} ${n}`)) n += 1;
  return `${DEFAULT_PROJECT_NAME} ${n}`;
}

export function projectNameProblem(name: string, existingNames: readonly string[]): string | null {
  return existingNames.includes(name) ? "A project with this name already exists" : null;
}

export function deleteProjectMessage(name: string, sceneCount: number): string {
  return (
    `Delete "${name}" and all its ${plural(sceneCount, "scene")}? ` +
    "This removes the project folder from disk and cannot be undone."
  );
}

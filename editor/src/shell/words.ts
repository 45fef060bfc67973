// Counted words: "1 scene", "0 scenes", "2 scenes".
export function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

// The window's title: "My Tour * - Orbisk Studio" while there are unsaved changes.
export function windowTitle(projectName: string, unsaved: boolean): string {
  return `${projectName}${unsaved ? " *" : ""} - Orbisk Studio`;
}

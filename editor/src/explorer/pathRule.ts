// The rule the "Save Path" field applies before it becomes the project's file path: the host's
// project file rule (a name ending in .json), checked here so a bad path is never taken.
export function savePathProblem(text: string): string | null {
  const path = text.trim();
  if (!path) return "Enter the path of the project file";
  const name = path.split(/[\\/]/).pop() ?? "";
  const dot = name.lastIndexOf(".");
  if (dot <= 0 || name === ".." || name.slice(dot + 1).toLowerCase() !== "json") return "The project file must be a .json file";
  return null;
}

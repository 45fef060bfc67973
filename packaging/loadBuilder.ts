// The page builder and the export-plug-in provider as a separately loaded module, so the editor starts
// without the big library sources and loads them only when a page is to be built.
export function loadPlayerPageBuilder(): Promise<typeof import("./index")> {
  return import("./index");
}

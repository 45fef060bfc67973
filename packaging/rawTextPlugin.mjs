// esbuild plugin for `?raw` imports (the file's contents as a string), as Vite and Vitest read them.
import { readFile } from "node:fs/promises";
import { dirname, resolve } from "node:path";

export function rawTextPlugin() {
  return {
    name: "raw-text",
    setup(build) {
      build.onResolve({ filter: /\?raw$/ }, (args) => ({
        path: resolve(args.resolveDir || dirname(args.importer), args.path.slice(0, -"?raw".length)),
        namespace: "raw-text",
      }));
      build.onLoad({ filter: /.*/, namespace: "raw-text" }, async (args) => ({
        contents: await readFile(args.path, "utf8"),
        loader: "text",
      }));
    },
  };
}

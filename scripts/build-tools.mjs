// Builds the command-line tools that ship beside the executable (build/tools/).
// Each entry is bundled with esbuild into one Node script.
import { build } from "esbuild";
import { existsSync, mkdirSync } from "node:fs";
import { rawTextPlugin } from "../packaging/rawTextPlugin.mjs";

const tools = [
  // [entry, output]
  ["packaging/cli/package-tour.ts", "build/tools/package-tour.mjs"],
].filter(([entry]) => existsSync(entry));

mkdirSync("build/tools", { recursive: true });
for (const [entry, outfile] of tools) {
  await build({ entryPoints: [entry], outfile, bundle: true, platform: "node", format: "esm", logLevel: "warning",
    loader: { ".txt": "text" }, plugins: [rawTextPlugin()], banner: { js: "import { createRequire as __cr } from 'node:module'; const require = __cr(import.meta.url);" } });
}

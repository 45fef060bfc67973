// Bundles the player runtime into the one classic script the page builder places in every page
// (player/dist/player-runtime.js), and checks that neither it nor the page's style sheet can end the
// element it is written into.
import { build } from "esbuild";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..");
export const runtimeOutput = join(here, "dist", "player-runtime.js");
// The style sheet travels as plain text: test runners treat .css imports as styles and may empty them.
export const stylesOutput = join(here, "dist", "player-styles.txt");

function assertInlineSafe(text, file, closers) {
  for (const closer of closers) {
    if (text.toLowerCase().includes(closer)) throw new Error(`${file} contains "${closer}", which would end its page element`);
  }
}

// The model's modules are pure; saying so lets the bundle leave out what the player never uses (the
// sample project's embedded model, say), whatever top-level constants those modules compute.
const pureModel = {
  name: "pure-model",
  setup(pluginBuild) {
    pluginBuild.onResolve({ filter: /(^|\/)model(\/|$)/ }, async (args) => {
      if (args.pluginData === "pure-model") return undefined;
      const resolved = await pluginBuild.resolve(args.path, { resolveDir: args.resolveDir, kind: args.kind, pluginData: "pure-model" });
      if (resolved.errors.length > 0) return { errors: resolved.errors };
      return { path: resolved.path, sideEffects: false };
    });
    pluginBuild.onResolve({ filter: /^\.\.?\// }, async (args) => {
      if (args.pluginData === "pure-model" || !args.importer.includes(`${join(root, "model")}/`)) return undefined;
      const resolved = await pluginBuild.resolve(args.path, { resolveDir: args.resolveDir, kind: args.kind, pluginData: "pure-model" });
      if (resolved.errors.length > 0) return { errors: resolved.errors };
      return { path: resolved.path, sideEffects: false };
    });
  },
};

/**
 * The page's style sheet: the core's part first, then every other unit's `styles.css` by folder name, so
 * a unit brings its own rules without touching anyone else's file.
 */
export function joinStyleSheet() {
  const units = readdirSync(here, { withFileTypes: true })
    .filter((entry) => entry.isDirectory() && entry.name !== "core" && existsSync(join(here, entry.name, "styles.css")))
    .map((entry) => entry.name)
    .sort();
  return ["core", ...units].map((unit) => readFileSync(join(here, unit, "styles.css"), "utf8").trimEnd() + "\n").join("\n");
}

export async function buildPlayerRuntime() {
  const result = await build({
    entryPoints: [join(here, "main.ts")],
    bundle: true,
    format: "iife",
    platform: "browser",
    target: ["es2020", "chrome80", "safari14", "firefox78"],
    minify: true,
    legalComments: "none",
    charset: "ascii",
    // The page indents the runtime line by line; without template literals no string spans a line.
    supported: { "template-literal": false },
    write: false,
    logLevel: "warning",
    plugins: [pureModel],
  });
  const code = result.outputFiles[0].text;
  assertInlineSafe(code, "player runtime", ["</script", "<!--", "<script"]);
  const styles = joinStyleSheet();
  assertInlineSafe(styles, "player style sheet", ["</style"]);
  mkdirSync(dirname(runtimeOutput), { recursive: true });
  writeFileSync(runtimeOutput, code);
  writeFileSync(stylesOutput, styles);
  return runtimeOutput;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  await buildPlayerRuntime();
}

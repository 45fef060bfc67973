// package-tour: builds the standalone player page of a project file and copies its media beside it.
//   node build/tools/package-tour.mjs <project.json> <out-folder> [options]
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { hasPackageFile, normalizeProject, packageFileName, usedAssetIds, withFileAccess, type TourProject } from "../../model";
import { createStandaloneTourPlayer, type StandalonePlayerOptions } from "../playerPage";

const USAGE = `Usage: package-tour <project.json> <out-folder> [options]

Writes <out-folder>/index.html (the tour's player page) and copies the project's media files into
<out-folder>/assets/.

Options:
  --remove-branding            leave out the "Powered by Orbisk Studio" badge
  --include-vr-sync            add the loader of the multi-viewer sync plug-in
  --panorama-variants <file>   JSON map from panorama asset id to {"light": id, "preview": id}
  --scene-thumbnails <file>    JSON map from scene id to a picture address
  -h, --help                   show this text`;

class UsageError extends Error {}

interface Arguments {
  projectFile: string;
  outFolder: string;
  options: StandalonePlayerOptions;
}

function readJson(path: string, what: string): unknown {
  let text: string;
  try {
    text = readFileSync(path, "utf8");
  } catch (error) {
    throw new Error(`Could not read the ${what} ${path}: ${(error as Error).message}`);
  }
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(`The ${what} ${path} is not valid JSON.`);
  }
}

function readMap<T>(path: string, what: string): Record<string, T> {
  const value = readJson(path, what);
  if (!value || typeof value !== "object" || Array.isArray(value)) throw new Error(`The ${what} ${path} must hold a JSON object.`);
  return value as Record<string, T>;
}

function parseArguments(argv: string[]): Arguments | null {
  const positional: string[] = [];
  const options: StandalonePlayerOptions = {};
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    const value = () => {
      const next = argv[i + 1];
      if (next === undefined) throw new UsageError(`${arg} needs a file name.`);
      i += 1;
      return next;
    };
    if (arg === "-h" || arg === "--help") return null;
    else if (arg === "--remove-branding") options.removeBranding = true;
    else if (arg === "--include-vr-sync") options.includeVrSync = true;
    else if (arg === "--panorama-variants") options.panoramaVariants = readMap(value(), "panorama variants file");
    else if (arg === "--scene-thumbnails") options.sceneThumbnails = readMap(value(), "scene thumbnails file");
    else if (arg.startsWith("-")) throw new UsageError(`Unknown option ${arg}.`);
    else positional.push(arg);
  }
  if (positional.length !== 2) throw new UsageError("Give the project file and the output folder.");
  return { projectFile: resolve(positional[0]), outFolder: resolve(positional[1]), options };
}

function decodeDataUrl(dataUrl: string): Buffer {
  const comma = dataUrl.indexOf(",");
  if (!dataUrl.startsWith("data:") || comma < 0) throw new Error("not a data address");
  const header = dataUrl.slice(0, comma);
  const body = dataUrl.slice(comma + 1);
  return /;base64$/i.test(header) ? Buffer.from(body, "base64") : Buffer.from(decodeURIComponent(body), "utf8");
}

/** The assets a package keeps: those in use and the panorama variants the page is told about. */
function keptAssets(project: TourProject, options: StandalonePlayerOptions): TourProject {
  const keep = usedAssetIds(project);
  for (const variant of Object.values(options.panoramaVariants ?? {})) {
    if (typeof variant?.light === "string") keep.add(variant.light);
    if (typeof variant?.preview === "string") keep.add(variant.preview);
  }
  return { ...project, assets: project.assets.filter((asset) => keep.has(asset.id)) };
}

function packageTour({ projectFile, outFolder, options }: Arguments): { assetCount: number; warnings: string[] } {
  const stored = readJson(projectFile, "project file");
  if (!stored || typeof stored !== "object" || !Array.isArray((stored as TourProject).scenes)) {
    throw new Error(`${projectFile} is not a tour project file.`);
  }
  const projectFolder = dirname(projectFile);
  const loaded = withFileAccess(normalizeProject(stored as TourProject), projectFolder, (path) => pathToFileURL(path).href);
  const project = keptAssets(loaded, options);

  const warnings: string[] = [];
  const copies: Array<{ target: string; source?: string; bytes?: Buffer }> = [];
  for (const asset of project.assets) {
    if (!hasPackageFile(asset)) {
      warnings.push(`Asset ${asset.id} has no file in the project; the page refers to "${asset.relativePath}" as it is.`);
      continue;
    }
    const target = join(outFolder, "assets", packageFileName(asset));
    if (asset.dataUrl) {
      try {
        copies.push({ target, bytes: decodeDataUrl(asset.dataUrl) });
      } catch {
        throw new Error(`Asset ${asset.id} carries data that cannot be read.`);
      }
    } else if (asset.filePath) {
      if (!existsSync(asset.filePath) || !statSync(asset.filePath).isFile()) {
        throw new Error(`The file of asset ${asset.id} is missing: ${asset.filePath}`);
      }
      copies.push({ target, source: asset.filePath });
    }
  }

  const page = createStandaloneTourPlayer(project, options);
  mkdirSync(join(outFolder, "assets"), { recursive: true });
  writeFileSync(join(outFolder, "index.html"), page);
  for (const copy of copies) {
    if (copy.bytes) writeFileSync(copy.target, copy.bytes);
    else if (copy.source && resolve(copy.source) !== resolve(copy.target)) copyFileSync(copy.source, copy.target);
  }
  return { assetCount: copies.length, warnings };
}

function main(argv: string[]): number {
  let args: Arguments | null;
  try {
    args = parseArguments(argv);
  } catch (error) {
    process.stderr.write(`package-tour: ${(error as Error).message}\n\n${USAGE}\n`);
    return 2;
  }
  if (args === null) {
    process.stdout.write(`${USAGE}\n`);
    return 0;
  }
  try {
    const { assetCount, warnings } = packageTour(args);
    for (const warning of warnings) process.stderr.write(`package-tour: warning: ${warning}\n`);
    process.stdout.write(
      `Wrote ${join(args.outFolder, "index.html")} and ${assetCount} asset file${assetCount === 1 ? "" : "s"}.\n`,
    );
    return 0;
  } catch (error) {
    process.stderr.write(`package-tour: ${(error as Error).message}\n`);
    return 1;
  }
}

process.exitCode = main(process.argv.slice(2));

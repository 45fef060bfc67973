// package-tour: builds the standalone player page of a project file and copies its media beside it.
//   node build/tools/package-tour.mjs <project.json> <out-folder> [options]
import { copyFileSync, lstatSync, mkdirSync, readFileSync, realpathSync, statSync, unlinkSync, writeFileSync } from "node:fs";
import { basename, dirname, isAbsolute, join, relative, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import {
  effectiveStartScene,
  hasPackageFile,
  isVideoPanorama,
  normalizeProject,
  packageFileName,
  withFileAccess,
  type TourProject,
} from "../../model";
import { diskMediaScript, diskMediaScriptName, needsDiskScript } from "../diskMedia";
import { prepareOutput } from "../../editor/src/export/prepare";
import { createStandaloneTourPlayer, type StandalonePlayerOptions } from "../playerPage";
import { createNodePictureWork } from "./nodePictures";
import { panoramaProblem } from "./panoramaCheck";

const USAGE = `Usage: package-tour <project.json> <out-folder> [options]

Writes <out-folder>/index.html (the tour's player page) and copies the project's media files into
<out-folder>/assets/, prepared as the editor's export prepares them: scenes without a panorama get a
generated stand-in room, unused media stay out, large JPEG panoramas get smaller full, light and
preview versions, and every scene a thumbnail. Exits with 1 when the package cannot be made or its
page could not show the start scene.

Options:
  --no-optimize                keep the panoramas as they are (no smaller versions)
  --remove-branding            leave out the "Powered by Orbisk Studio" badge
  --include-vr-sync            add the loader of the multi-viewer sync plug-in
  --panorama-variants <file>   JSON map from panorama asset id to {"light": id, "preview": id}
  --scene-thumbnails <file>    JSON map from scene id to a picture address
  --open-from-disk             also write each panorama, picture, 3D model and PDF document as a
                               script beside it, so the page plays when index.html is opened
                               straight from disk (double-click)
  -h, --help                   show this text`;

class UsageError extends Error {}

interface Arguments {
  projectFile: string;
  outFolder: string;
  options: StandalonePlayerOptions;
  openFromDisk: boolean;
  optimise: boolean;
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
  let openFromDisk = false;
  let optimise = true;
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
    else if (arg === "--open-from-disk") openFromDisk = true;
    else if (arg === "--no-optimize" || arg === "--no-optimise") optimise = false;
    else if (arg === "--panorama-variants") options.panoramaVariants = readMap(value(), "panorama variants file");
    else if (arg === "--scene-thumbnails") options.sceneThumbnails = readMap(value(), "scene thumbnails file");
    else if (arg.startsWith("-")) throw new UsageError(`Unknown option ${arg}.`);
    else positional.push(arg);
  }
  if (positional.length !== 2) throw new UsageError("Give the project file and the output folder.");
  return { projectFile: resolve(positional[0]), outFolder: resolve(positional[1]), options, openFromDisk, optimise };
}

function decodeDataUrl(dataUrl: string): Buffer {
  const comma = dataUrl.indexOf(",");
  if (!dataUrl.startsWith("data:") || comma < 0) throw new Error("not a data address");
  const header = dataUrl.slice(0, comma);
  const body = dataUrl.slice(comma + 1);
  return /;base64$/i.test(header) ? Buffer.from(body, "base64") : Buffer.from(decodeURIComponent(body), "utf8");
}

/**
 * The prepared project, plus the panorama versions named by --panorama-variants (the prepare step keeps
 * only the media in use, and those versions are not used by any scene).
 */
function withNamedVariants(prepared: TourProject, loaded: TourProject, options: StandalonePlayerOptions): TourProject {
  const have = new Set(prepared.assets.map((asset) => asset.id));
  const extra = new Set<string>();
  for (const variant of Object.values(options.panoramaVariants ?? {})) {
    if (typeof variant?.light === "string" && !have.has(variant.light)) extra.add(variant.light);
    if (typeof variant?.preview === "string" && !have.has(variant.preview)) extra.add(variant.preview);
  }
  return { ...prepared, assets: [...prepared.assets, ...loaded.assets.filter((asset) => extra.has(asset.id))] };
}

function isInside(folder: string, path: string): boolean {
  const rest = relative(folder, path);
  return rest !== "" && !rest.startsWith("..") && !isAbsolute(rest);
}

/**
 * The real file an asset's path names, when it is a regular file inside the project folder. A link
 * in assets/ may point anywhere; following it out of the project would put any readable file into
 * the package.
 */
function projectFile(projectFolder: string, path: string, assetId: string): string {
  let real: string;
  try {
    real = realpathSync(path);
  } catch {
    throw new Error(`The file of asset ${assetId} is missing: ${path}`);
  }
  if (!isInside(projectFolder, real)) throw new Error(`The file of asset ${assetId} lies outside the project folder: ${path}`);
  if (!statSync(real).isFile()) throw new Error(`The file of asset ${assetId} is not a regular file: ${path}`);
  return real;
}

/**
 * The package's folders, made and resolved; assets/ must be a real folder inside the package (a link
 * there would carry every write elsewhere).
 */
function packageFolders(outFolder: string): { root: string; assets: string } {
  mkdirSync(join(outFolder, "assets"), { recursive: true });
  const root = realpathSync(outFolder);
  const assets = join(root, "assets");
  if (!lstatSync(assets).isDirectory()) throw new Error(`${assets} is not a folder.`);
  return { root, assets };
}

/** A file in one of the package's folders; a name that would leave it is refused. */
function packagePath(folder: string, name: string): string {
  const target = join(folder, name);
  if (basename(target) !== name || dirname(target) !== folder) throw new Error(`Refusing to write "${name}": it is no plain file name.`);
  // A link left at the name would carry the write to wherever it points.
  try {
    if (lstatSync(target).isSymbolicLink()) unlinkSync(target);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== "ENOENT") throw error;
  }
  return target;
}

interface Copy {
  assetId: string;
  name: string;
  source?: string;
  bytes?: Buffer;
  diskScript: boolean;
}

async function packageTour({ projectFile: file, outFolder, options: given, openFromDisk, optimise }: Arguments): Promise<{ assetCount: number; warnings: string[] }> {
  const stored = readJson(file, "project file");
  if (!stored || typeof stored !== "object" || !Array.isArray((stored as TourProject).scenes)) {
    throw new Error(`${file} is not a tour project file.`);
  }
  const projectFolder = realpathSync(dirname(file));
  const loaded = withFileAccess(normalizeProject(stored as TourProject), projectFolder, (path) => pathToFileURL(path).href);
  if (loaded.scenes.length === 0) throw new Error("The project has no scenes, so its tour would have nothing to show.");
  // The editor's own prepare step, on pictures read from the project folder only.
  const pictures = createNodePictureWork((address) => {
    if (/^data:/i.test(address)) return decodeDataUrl(address);
    const path = fileURLToPath(address);
    return readFileSync(projectFile(projectFolder, path, basename(path)));
  });
  const prepared = await prepareOutput(loaded, {
    optimiseImages: optimise,
    pictures,
    onProgress: (done, total) => {
      if (done < total && process.stderr.isTTY) process.stderr.write(`Optimizing ${done + 1} of ${total} panoramas for fast loading\n`);
    },
  });
  const project = withNamedVariants(prepared.project, loaded, given);
  const options: StandalonePlayerOptions = {
    ...given,
    panoramaVariants: { ...prepared.panoramaVariants, ...given.panoramaVariants },
    sceneThumbnails: { ...prepared.sceneThumbnails, ...given.sceneThumbnails },
  };

  const warnings: string[] = [];
  const copies: Copy[] = [];
  for (const asset of project.assets) {
    if (!hasPackageFile(asset)) {
      warnings.push(`Asset ${asset.id} has no file in the project; the page refers to "${asset.relativePath}" as it is.`);
      continue;
    }
    const name = packageFileName(asset);
    const diskScript = openFromDisk && needsDiskScript(asset);
    if (asset.dataUrl) {
      try {
        copies.push({ assetId: asset.id, name, bytes: decodeDataUrl(asset.dataUrl), diskScript });
      } catch {
        throw new Error(`Asset ${asset.id} carries data that cannot be read.`);
      }
    } else if (asset.filePath) {
      copies.push({ assetId: asset.id, name, source: projectFile(projectFolder, asset.filePath, asset.id), diskScript });
    }
  }

  const page = createStandaloneTourPlayer(project, options);
  const folders = packageFolders(outFolder);
  writeFileSync(packagePath(folders.root, "index.html"), page);
  for (const copy of copies) {
    const target = packagePath(folders.assets, copy.name);
    if (copy.bytes) writeFileSync(target, copy.bytes);
    else if (copy.source && copy.source !== target) copyFileSync(copy.source, target);
    if (copy.diskScript) {
      const script = diskMediaScript(copy.name, (copy.bytes ?? readFileSync(target)).toString("base64"));
      writeFileSync(packagePath(folders.assets, diskMediaScriptName(copy.name)), script);
    }
  }
  checkStartScene(project, copies, folders.assets);
  return { assetCount: copies.length, warnings };
}

/** The page opens on its start scene; a package whose start panorama cannot be shown is a failure. */
function checkStartScene(project: TourProject, copies: Copy[], assetsFolder: string): void {
  const scene = effectiveStartScene(project);
  if (!scene) return;
  const asset = project.assets.find((a) => a.id === scene.panoramaAssetId);
  const copy = copies.find((c) => c.assetId === scene.panoramaAssetId);
  if (!asset || !copy) {
    throw new Error(`The start scene "${scene.name}" has no panorama file in the package, so the page could not show it.`);
  }
  const problem = panoramaProblem(readFileSync(join(assetsFolder, copy.name)), isVideoPanorama(asset));
  if (problem) throw new Error(`The panorama of the start scene "${scene.name}" (${copy.name}) cannot be shown: ${problem}.`);
}

async function main(argv: string[]): Promise<number> {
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
    const { assetCount, warnings } = await packageTour(args);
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

process.exitCode = await main(process.argv.slice(2));

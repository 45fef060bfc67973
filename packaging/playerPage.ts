// The standalone player page: one HTML text carrying the page form of the tour, the library sources,
// the icon bodies and the player runtime inline. This module holds the big sources; the editor loads it
// only when a page is to be built.
import bufferGeometryUtilsSource from "../node_modules/three/examples/jsm/utils/BufferGeometryUtils.js?raw";
import gltfLoaderSource from "../node_modules/three/examples/jsm/loaders/GLTFLoader.js?raw";
import threeModuleSource from "../node_modules/three/build/three.module.js?raw";
import pdfjsMainModuleSource from "../node_modules/pdfjs-dist/legacy/build/pdf.mjs?raw";
import pdfjsWorkerModuleSource from "../node_modules/pdfjs-dist/legacy/build/pdf.worker.mjs?raw";
import playerRuntimeSource from "../player/dist/player-runtime.js?raw";
import playerStyleSheet from "../player/dist/player-styles.txt?raw";
import { toPageForm, type TourProject } from "../model";
import { AI_BOT_BOOTSTRAP, VR_SYNC_BOOTSTRAP } from "./bootstraps";
import { escapeHtml, indent, jsonForInlineScript } from "./encoding";
import { buildIconSvgBodies } from "../player/page/icons";
import { playerBodyMarkup } from "../player/page/markup";

export interface PanoramaVariantIds {
  light?: string;
  preview?: string;
}

export interface StandalonePlayerOptions {
  /** Add the bootstrap of the multi-viewer sync plug-in. */
  includeVrSync?: boolean;
  /** Leave out the "Powered by" badge. */
  removeBranding?: boolean;
  /** Scene id to a small picture address (320 x 180 JPEG data addresses). */
  sceneThumbnails?: Record<string, string>;
  /** Panorama asset id to the ids of its lighter and preview versions. */
  panoramaVariants?: Record<string, PanoramaVariantIds>;
}

function assertInlineSafe(text: string, what: string, closer: string): string {
  // The build checks this already; a page that could break out of its element is never written.
  if (text.toLowerCase().includes(closer)) throw new Error(`The ${what} contains "${closer}"`);
  return text;
}

function hasDocumentHotspot(project: TourProject): boolean {
  const scenes = Array.isArray(project.scenes) ? project.scenes : [];
  return scenes.some((scene) => (Array.isArray(scene?.hotspots) ? scene.hotspots : []).some((h) => h?.type === "document"));
}

export function createStandaloneTourPlayer(project: TourProject, options: StandalonePlayerOptions = {}): string {
  const withDocuments = hasDocumentHotspot(project);
  const globals: Array<[string, unknown]> = [
    ["project", toPageForm(project)],
    ["threeModuleSource", threeModuleSource],
    ["gltfLoaderSource", gltfLoaderSource],
    ["bufferGeometryUtilsSource", bufferGeometryUtilsSource],
    ["pdfjsMainSource", withDocuments ? pdfjsMainModuleSource : ""],
    ["pdfjsWorkerSource", withDocuments ? pdfjsWorkerModuleSource : ""],
    ["iconSvgBodies", buildIconSvgBodies()],
    ["sceneThumbnails", options.sceneThumbnails ?? {}],
    ["panoramaVariants", options.panoramaVariants ?? {}],
  ];
  const declarations = globals.map(([name, value]) => `    const ${name} = ${jsonForInlineScript(value)};`).join("\n");
  const runtime = assertInlineSafe(playerRuntimeSource, "player runtime", "</script");
  const styles = assertInlineSafe(playerStyleSheet, "player style sheet", "</style");
  const name = typeof project.name === "string" ? project.name : "";

  const lines = [
    "<!doctype html>",
    "<!-- Built with Orbisk Studio -->",
    '<html lang="en">',
    "<head>",
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    '<meta name="generator" content="Orbisk Studio">',
    `<title>${escapeHtml(name)}</title>`,
    "<style>",
    indent(styles),
    "</style>",
    "</head>",
    "<body>",
    playerBodyMarkup({ removeBranding: options.removeBranding === true }),
    "<script>",
    declarations,
    indent(runtime),
    "</script>",
    ...(options.includeVrSync === true ? [VR_SYNC_BOOTSTRAP] : []),
    ...(project.aiBot?.enabled === true ? [AI_BOT_BOOTSTRAP] : []),
    "</body>",
    "</html>",
    "",
  ];
  return lines.join("\n");
}

// Entry of the player runtime. The page declares the inline constants before this script, in the same
// classic script element, so they are in scope here as script-wide constants.
import type { TourProject } from "../model";
import type { PanoramaVariant } from "./core/panorama";
import { startPlayer } from "./core/runtime";
import { units } from "./units";

declare const project: TourProject;
declare const threeModuleSource: string;
declare const gltfLoaderSource: string;
declare const bufferGeometryUtilsSource: string;
declare const pdfjsMainSource: string;
declare const pdfjsWorkerSource: string;
declare const iconSvgBodies: Record<string, string>;
declare const sceneThumbnails: Record<string, string>;
declare const panoramaVariants: Record<string, PanoramaVariant>;

startPlayer(
  {
    project,
    threeModuleSource,
    gltfLoaderSource,
    bufferGeometryUtilsSource,
    pdfjsMainSource,
    pdfjsWorkerSource,
    iconSvgBodies,
    sceneThumbnails,
    panoramaVariants,
  },
  units,
);

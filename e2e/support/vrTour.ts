// The two-scene tour the VR tests walk through, written out as an exported page.
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createSampleProject, packageFileName, type Asset, type TourProject } from "../../model";
import { createStandaloneTourPlayer } from "../../packaging";
import { PALETTE_A, PALETTE_B, writePanorama } from "../fixtures/panoramas";

type Scene = TourProject["scenes"][number];

export interface VrTour {
  project: TourProject;
  lobby: Scene;
  plant: Scene;
  /** The two panoramas, their pictures in the work folder. */
  panoramas: Asset[];
  /** The sample's own assets, before the tour kept only the panoramas. */
  sampleAssets: Asset[];
}

/**
 * The sample cut to two scenes, "Lobby" on panorama A and "Plant floor" (no hotspots) on panorama B, both
 * looking straight ahead; it starts in the lobby, with no guided tour and no welcome page. The pictures
 * are written into `work`.
 */
export function lobbyAndPlant(work: string, name: string): VrTour {
  const src = (file: string) => join(work, file);
  writePanorama(src("a.jpg"), 2048, 1024, PALETTE_A);
  writePanorama(src("b.jpg"), 2048, 1024, PALETTE_B);
  const project = createSampleProject();
  project.name = name;
  const sampleAssets = project.assets;
  const panoramas: Asset[] = [
    { id: "asset-panorama-a", name: "a.jpg", kind: "panorama", relativePath: "assets/a.jpg", mimeType: "image/jpeg", filePath: src("a.jpg") },
    { id: "asset-panorama-b", name: "b.jpg", kind: "panorama", relativePath: "assets/b.jpg", mimeType: "image/jpeg", filePath: src("b.jpg") },
  ];
  project.assets = [...panoramas];
  const [lobby, plant] = project.scenes;
  project.scenes = [lobby, plant];
  lobby.name = "Lobby";
  plant.name = "Plant floor";
  lobby.panoramaAssetId = "asset-panorama-a";
  lobby.initialView = { yaw: 0, pitch: 0, fov: 75 };
  plant.panoramaAssetId = "asset-panorama-b";
  plant.initialView = { yaw: 0, pitch: 0, fov: 75 };
  plant.hotspots = [];
  project.settings = { ...project.settings, startSceneId: lobby.id };
  delete project.guidedTour;
  project.welcomePage = { ...project.welcomePage, enabled: false };
  return { project, lobby, plant, panoramas, sampleAssets };
}

/**
 * Writes the exported page into work/out, with each of `files` copied from its picture and each of
 * `written` from its bytes; returns that folder.
 */
export function writePage(work: string, project: TourProject, files: Asset[], written: Array<[Asset, Buffer]> = []): string {
  const out = join(work, "out");
  mkdirSync(join(out, "assets"), { recursive: true });
  for (const asset of files) copyFileSync(asset.filePath!, join(out, "assets", packageFileName(asset)));
  for (const [asset, bytes] of written) writeFileSync(join(out, "assets", packageFileName(asset)), bytes);
  writeFileSync(join(out, "index.html"), createStandaloneTourPlayer(project, {}));
  return out;
}

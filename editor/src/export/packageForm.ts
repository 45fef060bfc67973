// The package form of the document: the project file written beside index.html. Only what the
// package carries is named in it, and no credential or publishing record leaves the editor.
import { effectiveAreas, hasPackageFile, packageFileName, type Asset, type Scene, type TourProject } from "../../../model";

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));
const finite = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

/** Scenes whose panorama has bytes in the package; all scenes when none has. */
export function keptSceneIds(project: TourProject): Set<string> {
  const withFile = new Set(project.assets.filter(hasPackageFile).map((asset) => asset.id));
  const kept = project.scenes.filter((scene) => withFile.has(scene.panoramaAssetId));
  return new Set((kept.length > 0 ? kept : project.scenes).map((scene) => scene.id));
}

function packageAsset(asset: Asset): Asset {
  const copy: Asset = { ...asset };
  delete copy.dataUrl;
  delete copy.objectUrl;
  delete copy.filePath;
  if (hasPackageFile(asset)) copy.relativePath = `assets/${packageFileName(asset)}`;
  return copy;
}

function packageScene(scene: Scene, kept: Set<string>): Scene {
  const copy: Scene = {
    ...scene,
    hotspots: scene.hotspots.filter((h) => h.type !== "navigation" || (typeof h.targetSceneId === "string" && kept.has(h.targetSceneId))),
  };
  if (scene.initialView) {
    copy.initialView = {
      ...scene.initialView,
      yaw: clamp(finite(scene.initialView.yaw, 0), -180, 180),
      pitch: clamp(finite(scene.initialView.pitch, 0), -75, 75),
      fov: clamp(finite(scene.initialView.fov, 75), 38, 95),
    };
  }
  return copy;
}

export function toPackageForm(project: TourProject): TourProject {
  const kept = keptSceneIds(project);
  const scenes = project.scenes.filter((scene) => kept.has(scene.id)).map((scene) => packageScene(scene, kept));
  const stored = project.settings?.startSceneId;
  const startSceneId = stored && kept.has(stored) ? stored : (scenes[0]?.id ?? stored);
  const form: TourProject = {
    ...project,
    assets: project.assets.map(packageAsset),
    scenes,
    settings: { ...project.settings, startSceneId },
    areas: effectiveAreas(project),
  };
  if (startSceneId === undefined) delete form.settings.startSceneId;
  delete form.publish;
  if (project.aiBot) form.aiBot = { ...project.aiBot, apiKey: "" };
  if (project.guidedTour) {
    form.guidedTour = { ...project.guidedTour, stops: (project.guidedTour.stops ?? []).filter((stop) => kept.has(stop.sceneId)) };
  }
  return form;
}

export function packageFormText(project: TourProject): string {
  return JSON.stringify(toPackageForm(project), null, 2);
}

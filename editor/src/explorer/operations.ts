// Every change the explorer, the properties panel and the scene inspector make to the document.
// Each takes the project and returns the new project, the commit message and the active scene
// afterwards (undefined: the selection stays), or null when nothing would change.
import {
  effectiveAreas,
  effectiveStartSceneId,
  IMPLICIT_AREA_ID,
  IMPLICIT_AREA_NAME,
  makeId,
  sceneAreaId,
  UNTITLED_AREA_NAME,
  UNTITLED_PROJECT_NAME,
  UNTITLED_SCENE_NAME,
  type Area,
  type Asset,
  type Hotspot,
  type Scene,
  type SceneQuiz,
  type TourProject,
} from "../../../model";
import { nextFreeName } from "./names";

export interface ExplorerChange {
  project: TourProject;
  message: string;
  // The scene to make active (null: none); undefined keeps the current one. A change that sets
  // it also clears the hotspot selection.
  activeSceneId?: string | null;
}

export const LINK_FALLBACK_LABEL = "Untitled";
const NEW_VIEW = { yaw: 0, pitch: 0, fov: 75 } as const;

function storedAreas(project: TourProject): Area[] {
  // A project without stored areas gains its implicit "General" area when areas are edited.
  return project.areas && project.areas.length > 0 ? project.areas : [{ id: IMPLICIT_AREA_ID, name: IMPLICIT_AREA_NAME }];
}

function withStartScene(project: TourProject, removed: ReadonlySet<string>): TourProject["settings"] {
  const start = project.settings?.startSceneId;
  if (start === undefined || !removed.has(start)) return project.settings;
  const next = project.scenes.find((scene) => !removed.has(scene.id));
  const { startSceneId: _gone, ...rest } = project.settings;
  return next ? { ...rest, startSceneId: next.id } : rest;
}

// Drops the scenes and everything that points at them: navigation links, floor-plan pins and
// guided-tour stops, so the document never names a scene it no longer has.
function withoutScenes(project: TourProject, removed: ReadonlySet<string>): TourProject {
  const scenes = project.scenes
    .filter((scene) => !removed.has(scene.id))
    .map((scene) => {
      const hotspots = scene.hotspots.filter(
        (hotspot) => !(hotspot.type === "navigation" && hotspot.targetSceneId && removed.has(hotspot.targetSceneId)),
      );
      return hotspots.length === scene.hotspots.length ? scene : { ...scene, hotspots };
    });
  const floorplans = project.floorplans.map((plan) => {
    const markers = plan.markers.filter((marker) => !removed.has(marker.sceneId));
    return markers.length === plan.markers.length ? plan : { ...plan, markers };
  });
  const guidedTour = project.guidedTour && {
    ...project.guidedTour,
    stops: project.guidedTour.stops.filter((stop) => !removed.has(stop.sceneId)),
  };
  const next: TourProject = { ...project, scenes, floorplans, settings: withStartScene(project, removed) };
  if (guidedTour) next.guidedTour = guidedTour;
  return next;
}

function activeAfterRemoval(project: TourProject, activeSceneId: string, removed: ReadonlySet<string>): string | null | undefined {
  if (!removed.has(activeSceneId)) return undefined;
  return project.scenes[0]?.id ?? null;
}

// ---- scenes ----------------------------------------------------------------------------------

export function moveScene(project: TourProject, sceneId: string, areaId: string, beforeId?: string | null): ExplorerChange | null {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!scene || beforeId === sceneId) return null;
  const rest = project.scenes.filter((candidate) => candidate.id !== sceneId);
  let index = beforeId ? rest.findIndex((candidate) => candidate.id === beforeId) : -1;
  if (index < 0) {
    let last = -1;
    rest.forEach((candidate, i) => {
      if (sceneAreaId(project, candidate) === areaId) last = i;
    });
    index = last >= 0 ? last + 1 : rest.length;
  }
  const moved: Scene = { ...scene, areaId };
  const scenes = [...rest.slice(0, index), moved, ...rest.slice(index)];
  const sameOrder = scenes.every((candidate, i) => candidate.id === project.scenes[i].id);
  if (sameOrder && sceneAreaId(project, scene) === areaId) return null;
  return { project: { ...project, scenes }, message: `Moved ${scene.name}` };
}

export function addGeneratedScene(project: TourProject, areaId?: string): ExplorerChange {
  const name = nextFreeName("Scene", project.scenes.map((scene) => scene.name), project.scenes.length + 1);
  const n = name.slice("Scene ".length);
  const asset: Asset = {
    id: makeId("asset-panorama"),
    name: `Generated Panorama ${n}`,
    kind: "panorama",
    relativePath: `images/generated-panorama-${n}.jpg`,
  };
  const scene: Scene = {
    id: makeId("scene"),
    name,
    areaId: areaId ?? effectiveAreas(project)[0].id,
    panoramaAssetId: asset.id,
    initialView: { ...NEW_VIEW },
    hotspots: [],
  };
  return {
    project: withFirstStart({ ...project, assets: [...project.assets, asset], scenes: [...project.scenes, scene] }, scene.id, project),
    message: `Added ${name}`,
    activeSceneId: scene.id,
  };
}

// A project without any start scene (it had no scenes) starts at the first scene added.
function withFirstStart(next: TourProject, firstNewId: string, before: TourProject): TourProject {
  if (effectiveStartSceneId(before) !== undefined) return next;
  return { ...next, settings: { ...next.settings, startSceneId: firstNewId } };
}

// One panorama file that went through the media import; `imported` is absent when its copy failed.
export interface ImportedPanorama {
  assetId: string;
  sceneId: string;
  fileName: string;
  mimeType: string;
  sizeBytes: number;
  objectUrl?: string;
  imported?: { relativePath: string; filePath?: string; dataUrl?: string; sizeBytes: number };
  // Content kept in the document when the copy failed, so the next save can write the file.
  keptDataUrl?: string;
}

export function addImportedPanoramas(project: TourProject, files: readonly ImportedPanorama[], areaId?: string): ExplorerChange | null {
  if (files.length === 0) return null;
  const area = areaId ?? effectiveAreas(project)[0].id;
  const assets: Asset[] = [];
  const scenes: Scene[] = [];
  files.forEach((file, i) => {
    const asset: Asset = {
      id: file.assetId,
      name: file.fileName,
      kind: "panorama",
      relativePath: file.imported?.relativePath ?? `images/${file.fileName}`,
      mimeType: file.mimeType,
      sizeBytes: file.imported?.sizeBytes ?? file.sizeBytes,
    };
    if (file.objectUrl) asset.objectUrl = file.objectUrl;
    const dataUrl = file.imported?.dataUrl ?? (file.imported ? undefined : file.keptDataUrl);
    if (dataUrl) asset.dataUrl = dataUrl;
    if (file.imported?.filePath) asset.filePath = file.imported.filePath;
    assets.push(asset);
    const base = file.fileName.replace(/\.[^.]*$/, "");
    scenes.push({
      id: file.sceneId,
      name: base || `Scene ${project.scenes.length + i + 1}`,
      areaId: area,
      panoramaAssetId: asset.id,
      initialView: { ...NEW_VIEW },
      hotspots: [],
    });
  });
  const copied = files.filter((file) => file.imported).length;
  const next = withFirstStart(
    { ...project, assets: [...project.assets, ...assets], scenes: [...project.scenes, ...scenes] },
    scenes[0].id,
    project,
  );
  // Only files whose copy reached the project count as imported; the others were told one by one.
  const message =
    copied > 0
      ? `Imported ${copied} panorama${copied === 1 ? "" : "s"}`
      : `Added ${scenes.length} scene${scenes.length === 1 ? "" : "s"} without a project copy`;
  return { project: next, message, activeSceneId: scenes[0].id };
}

// Quiz questions of the copy name the copy's hotspots, not the original's.
function remapQuiz(quiz: SceneQuiz, ids: ReadonlyMap<string, string>): SceneQuiz {
  const one = (id: string | undefined) => (id !== undefined ? ids.get(id) ?? id : undefined);
  const many = (list: string[] | undefined) => list?.map((id) => ids.get(id) ?? id);
  return {
    ...quiz,
    questions: quiz.questions.map((question) => {
      const next = { ...question };
      if (question.hotspotId !== undefined) next.hotspotId = one(question.hotspotId);
      if (question.correctHotspotIds) next.correctHotspotIds = many(question.correctHotspotIds);
      if (question.decoyHotspotIds) next.decoyHotspotIds = many(question.decoyHotspotIds);
      if (question.sequenceHotspotIds) next.sequenceHotspotIds = many(question.sequenceHotspotIds);
      if (question.options) next.options = question.options.map((option) => ({ ...option }));
      return next;
    }),
  };
}

export function duplicateScene(project: TourProject, sceneId: string): ExplorerChange | null {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!scene) return null;
  const ids = new Map<string, string>();
  const hotspots: Hotspot[] = scene.hotspots.map((hotspot) => {
    const id = makeId("hotspot");
    ids.set(hotspot.id, id);
    return { ...hotspot, id, position: { ...hotspot.position } };
  });
  const copy: Scene = { ...scene, id: makeId("scene"), name: `${scene.name} Copy`, hotspots };
  if (scene.initialView) copy.initialView = { ...scene.initialView };
  if (scene.quiz) copy.quiz = remapQuiz(scene.quiz, ids);
  return { project: { ...project, scenes: [...project.scenes, copy] }, message: `Duplicated ${scene.name}`, activeSceneId: copy.id };
}

export function deleteSceneMessage(scene: Pick<Scene, "name">): string {
  return `Delete scene "${scene.name}"? Navigation links to it will also be removed.`;
}

export function deleteScene(project: TourProject, sceneId: string, activeSceneId: string): ExplorerChange | null {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!scene) return null;
  const removed = new Set([sceneId]);
  const next = withoutScenes(project, removed);
  const active = activeAfterRemoval(next, activeSceneId, removed);
  return { project: next, message: `Deleted ${scene.name}`, activeSceneId: active === undefined ? activeSceneId : active };
}

export type SceneFields = Partial<Pick<Scene, "areaId" | "category" | "description" | "tags" | "thumbnailAssetId">>;

// Field edits of the properties panel; `thumbnailAssetId: undefined` means "use the panorama".
export function updateSceneFields(project: TourProject, sceneId: string, fields: SceneFields): ExplorerChange | null {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!scene) return null;
  const next: Scene = { ...scene };
  for (const [key, value] of Object.entries(fields) as [keyof SceneFields, unknown][]) {
    if (value === undefined || (key === "tags" && Array.isArray(value) && value.length === 0)) delete next[key];
    else (next as unknown as Record<string, unknown>)[key] = value;
  }
  return replaceScene(project, next, "Updated scene properties");
}

// While typing only leading white space goes; the fallback name is applied when the field is left.
export function renameScene(project: TourProject, sceneId: string, text: string, final: boolean): ExplorerChange | null {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  if (!scene) return null;
  const name = text.trimStart() || (final ? UNTITLED_SCENE_NAME : "");
  if (name === scene.name) return null;
  return replaceScene(project, { ...scene, name }, "Updated scene name");
}

function replaceScene(project: TourProject, scene: Scene, message: string): ExplorerChange {
  return { project: { ...project, scenes: project.scenes.map((candidate) => (candidate.id === scene.id ? scene : candidate)) }, message };
}

// "a, b,, c " -> ["a", "b", "c"]
export function parseTags(text: string): string[] {
  return text
    .split(",")
    .map((piece) => piece.trim())
    .filter(Boolean);
}

export function renameProject(project: TourProject, text: string, final: boolean): ExplorerChange | null {
  const name = text.trimStart() || (final ? UNTITLED_PROJECT_NAME : "");
  if (name === project.name) return null;
  return { project: { ...project, name }, message: "Updated project name" };
}

// ---- areas -----------------------------------------------------------------------------------

export function addArea(project: TourProject): ExplorerChange {
  const areas = storedAreas(project);
  const name = nextFreeName("Area", areas.map((area) => area.name), areas.length + 1);
  return { project: { ...project, areas: [...areas, { id: makeId("area"), name }] }, message: `Added ${name}` };
}

export function renameArea(project: TourProject, areaId: string, text: string, final: boolean): ExplorerChange | null {
  const areas = storedAreas(project);
  const area = areas.find((candidate) => candidate.id === areaId);
  if (!area) return null;
  const name = text.trimStart() || (final ? UNTITLED_AREA_NAME : "");
  if (name === area.name) return null;
  return { project: { ...project, areas: areas.map((candidate) => (candidate.id === areaId ? { ...area, name } : candidate)) }, message: "Updated area" };
}

export function scenesOfArea(project: TourProject, areaId: string): Scene[] {
  return project.scenes.filter((scene) => sceneAreaId(project, scene) === areaId);
}

// Where the scenes of a deleted area go when the author keeps them.
export function keptScenesArea(project: TourProject, areaId: string): Area | undefined {
  return effectiveAreas(project).find((area) => area.id !== areaId);
}

function countText(n: number): string {
  return `${n} scene${n === 1 ? "" : "s"}`;
}

export function deleteAreaQuestions(project: TourProject, areaId: string) {
  const area = effectiveAreas(project).find((candidate) => candidate.id === areaId);
  if (!area) return null;
  const n = scenesOfArea(project, areaId).length;
  const target = keptScenesArea(project, areaId);
  return {
    first: n > 0 ? `Delete area "${area.name}"? It contains ${countText(n)}.` : `Delete area "${area.name}"?`,
    second:
      n > 0
        ? `"${area.name}" contains ${countText(n)}. Delete them permanently, or keep them (they'll move to "${target?.name ?? ""}")?`
        : null,
  };
}

export function deleteArea(project: TourProject, areaId: string, scenes: "keep" | "delete", activeSceneId: string): ExplorerChange | null {
  const areas = effectiveAreas(project);
  const area = areas.find((candidate) => candidate.id === areaId);
  if (!area || areas.length <= 1) return null;
  const remaining = areas.filter((candidate) => candidate.id !== areaId);
  const members = new Set(scenesOfArea(project, areaId).map((scene) => scene.id));
  if (scenes === "keep" || members.size === 0) {
    const target = remaining[0].id;
    return {
      project: {
        ...project,
        areas: remaining,
        scenes: project.scenes.map((scene) => (members.has(scene.id) ? { ...scene, areaId: target } : scene)),
      },
      message: `Deleted area ${area.name}`,
    };
  }
  const next = withoutScenes({ ...project, areas: remaining }, members);
  const active = activeAfterRemoval(next, activeSceneId, members);
  const change: ExplorerChange = { project: next, message: `Deleted area ${area.name} and its scenes` };
  if (active !== undefined) change.activeSceneId = active;
  return change;
}

// ---- connections -----------------------------------------------------------------------------

function isLink(hotspot: Hotspot, targetId: string): boolean {
  return hotspot.type === "navigation" && hotspot.targetSceneId === targetId;
}

export function addConnection(project: TourProject, fromId: string, toId: string): ExplorerChange | null {
  const from = project.scenes.find((scene) => scene.id === fromId);
  const to = project.scenes.find((scene) => scene.id === toId);
  if (!from || !to || fromId === toId) return null;
  const k = from.hotspots.filter((hotspot) => hotspot.type === "navigation").length;
  const hotspot: Hotspot = {
    id: makeId("hotspot"),
    type: "navigation",
    label: to.name,
    targetSceneId: to.id,
    position: { yaw: ((k * 47) % 360) - 180, pitch: 0 },
  };
  return replaceScene(project, { ...from, hotspots: [...from.hotspots, hotspot] }, `Added navigation to ${to.name}`);
}

// How many hotspots removing the connection would take away (the inspector asks first when more than one).
export function connectionHotspotCount(project: TourProject, fromId: string, toId: string): number {
  return project.scenes.find((scene) => scene.id === fromId)?.hotspots.filter((hotspot) => isLink(hotspot, toId)).length ?? 0;
}

export function removeConnection(project: TourProject, fromId: string, toId: string): ExplorerChange | null {
  const from = project.scenes.find((scene) => scene.id === fromId);
  if (!from || connectionHotspotCount(project, fromId, toId) === 0) return null;
  return replaceScene(project, { ...from, hotspots: from.hotspots.filter((hotspot) => !isLink(hotspot, toId)) }, "Removed navigation link");
}

// An incremental edit: typing a label is one undo step and shows no toast per key.
export function renameConnection(project: TourProject, fromId: string, toId: string, text: string, final: boolean): ExplorerChange | null {
  const from = project.scenes.find((scene) => scene.id === fromId);
  if (!from) return null;
  const label = text.trimStart() || (final ? LINK_FALLBACK_LABEL : "");
  if (!from.hotspots.some((hotspot) => isLink(hotspot, toId) && hotspot.label !== label)) return null;
  const hotspots = from.hotspots.map((hotspot) => (isLink(hotspot, toId) ? { ...hotspot, label } : hotspot));
  return replaceScene(project, { ...from, hotspots }, "Updated navigation link");
}

export function setNavigationTarget(project: TourProject, sceneId: string, hotspotId: string, targetId: string): ExplorerChange | null {
  const scene = project.scenes.find((candidate) => candidate.id === sceneId);
  const hotspot = scene?.hotspots.find((candidate) => candidate.id === hotspotId);
  if (!scene || !hotspot || hotspot.targetSceneId === targetId) return null;
  const hotspots = scene.hotspots.map((candidate) => (candidate.id === hotspotId ? { ...candidate, targetSceneId: targetId } : candidate));
  return replaceScene(project, { ...scene, hotspots }, "Updated navigation target");
}

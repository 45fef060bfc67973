// What the panorama view asks the editor to do: start, place and cancel hotspots, move them,
// reshape highlights, capture views.
import { makeId, roundedView, type Direction, type TourProject } from "../../../model";
import { mergeBy, PUSH, toast, type EditorAction } from "../shell/actions";
import type { EditorState } from "../shell/store";
import {
  findHotspot,
  highlightUpdate,
  isPendingPlacement,
  mediaWord,
  placeHotspot,
  positionUpdate,
  withHotspot,
  type PendingPlacement,
  type PlainPlacementKind,
} from "../hotspots/operations";

const START_TOASTS: Partial<Record<PlainPlacementKind, string>> = {
  navigation: "Click the panorama to place a navigation hotspot",
  link: "Click the panorama to place a website link hotspot",
  landmark: "Click the panorama to place a landmark hotspot",
  info: "Click the panorama to place an information hotspot",
};

const activeScene = (state: EditorState) => state.project.scenes.find((scene) => scene.id === state.activeSceneId);

export const startPlacement: EditorAction<PlainPlacementKind> = {
  name: "panorama.startPlacement",
  label: "Add hotspot",
  perform: (state, kind) => {
    if (!activeScene(state)) return null;
    const text = START_TOASTS[kind];
    return { ui: { pendingPlacement: { kind }, selectedHotspotId: null }, history: PUSH, toast: text ? toast(text) : null };
  },
};

export const startMediaPlacement: EditorAction<Extract<PendingPlacement, { kind: "media" }>> = {
  name: "panorama.startMediaPlacement",
  label: "Add media hotspot",
  perform: (state, placement) => {
    if (!activeScene(state)) return null;
    return {
      ui: { pendingPlacement: placement, selectedHotspotId: null },
      history: PUSH,
      toast: toast(`Click the panorama to place ${mediaWord(placement.type)} hotspot ${placement.label}`),
    };
  },
};

export const placePendingHotspot: EditorAction<{ yaw: number; pitch: number; id?: string }> = {
  name: "panorama.placeHotspot",
  label: "Place hotspot",
  perform: (state, { yaw, pitch, id }) => {
    const scene = activeScene(state);
    if (!scene || !isPendingPlacement(state.pendingPlacement)) return null;
    const placed = placeHotspot(state.project, scene.id, state.pendingPlacement, id ?? makeId("hotspot"), yaw, pitch);
    return {
      project: placed.project,
      ui: { pendingPlacement: null, selectedHotspotId: placed.hotspot.id },
      history: PUSH,
      toast: toast(placed.message),
    };
  },
};

// Each drag step is a commit; steps of one drag merge into one undo step.
export const moveHotspot: EditorAction<{ id: string; yaw: number; pitch: number; message?: string }> = {
  name: "panorama.moveHotspot",
  label: "Move hotspot",
  perform: (state, { id, yaw, pitch, message }) => {
    if (!findHotspot(state.project, state.activeSceneId, id)) return null;
    const project = withHotspot(state.project, state.activeSceneId, id, (hotspot) => positionUpdate(hotspot, { yaw, pitch }));
    return { project, history: mergeBy(`hotspot-move:${id}`), toast: message ? toast(message) : null };
  },
};

export const updatePolygon: EditorAction<{ id: string; corners: Direction[] | null }> = {
  name: "panorama.updatePolygon",
  label: "Reshape highlight",
  perform: (state, { id, corners }) => {
    const hotspot = findHotspot(state.project, state.activeSceneId, id);
    if (!hotspot || hotspot.type === "text") return null;
    const { hotspot: next, message } = highlightUpdate(hotspot, corners);
    const project = withHotspot(state.project, state.activeSceneId, id, () => next);
    const quiet = message.startsWith("Updated ");
    return { project, history: quiet ? mergeBy(`hotspot-polygon:${id}`) : PUSH, toast: quiet ? null : toast(message) };
  },
};

export const setStartingView: EditorAction = {
  name: "panorama.setStartingView",
  label: "Set as starting view",
  perform: (state) => {
    const scene = activeScene(state);
    if (!scene) return null;
    const initialView = roundedView(state.cameraPose);
    const project: TourProject = { ...state.project, scenes: state.project.scenes.map((candidate) => (candidate.id === scene.id ? { ...candidate, initialView } : candidate)) };
    return { project, history: PUSH, toast: toast(`Saved the starting view for ${scene.name}`) };
  },
};

// A media placement that ends without its asset entering the document leaves an object URL
// nobody will use; the caller releases it.
export function abandonedObjectUrl(before: unknown, after: unknown, project: TourProject): string | null {
  if (!isPendingPlacement(before) || before.kind !== "media" || before === after) return null;
  const url = before.asset.objectUrl;
  if (!url) return null;
  return project.assets.some((asset) => asset.id === before.asset.id) ? null : url;
}

// Cancel and Escape both just end the placement; a placement that ends with the document and
// the scene unchanged was cancelled (placing changes the document, another scene is a move on).
export function placementCancelled(before: Pick<EditorState, "pendingPlacement" | "project" | "activeSceneId">, after: typeof before): boolean {
  return !!before.pendingPlacement && !after.pendingPlacement && before.project === after.project && before.activeSceneId === after.activeSceneId;
}

// A media file already copied into the project folder whose placement ended unplaced (Cancel,
// Escape, another scene, another placement): kept in the asset library rather than left on disk
// with nothing pointing at it. Undo and placing change the document and are not such an end.
export function unplacedCopiedAsset(before: Pick<EditorState, "pendingPlacement" | "project">, after: Pick<EditorState, "pendingPlacement" | "project">) {
  const pending = before.pendingPlacement;
  if (!isPendingPlacement(pending) || pending.kind !== "media" || pending === after.pendingPlacement) return null;
  if (before.project !== after.project || !pending.asset.filePath) return null;
  if (after.project.assets.some((asset) => asset.id === pending.asset.id)) return null;
  const { objectUrl: _released, ...asset } = pending.asset;
  return asset;
}

export const keepUnplacedMedia: EditorAction<TourProject["assets"][number]> = {
  name: "panorama.keepUnplacedMedia",
  label: "Keep the imported file",
  perform: (state, asset) => {
    if (state.project.assets.some((candidate) => candidate.id === asset.id)) return null;
    return {
      project: { ...state.project, assets: [...state.project.assets, asset] },
      history: PUSH,
      toast: toast(`Placement cancelled - ${asset.name} stays in the asset library`),
    };
  },
};

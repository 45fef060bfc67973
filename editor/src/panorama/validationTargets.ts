// What a validation message names, so choosing it in the list shows that scene or hotspot.
// The messages name scenes and hotspots by their quoted names; the first match in list order wins.
import type { TourProject } from "../../../model";

export interface ValidationTarget {
  sceneId: string;
  hotspotId?: string;
}

const HOTSPOT = /[Hh]otspot "(.*)" (?:has|references|points|needs)/;
const SCENE = /^Scene "(.*)" (?:references|quiz)/;

interface NameIndex {
  hotspots: Map<string, ValidationTarget>;
  scenes: Map<string, ValidationTarget>;
}

// One pass over a document names every label and scene name (the first in list order kept), so a
// list of hundreds of messages does not search the whole document for each.
const indexes = new WeakMap<TourProject, NameIndex>();
function nameIndex(project: TourProject): NameIndex {
  let index = indexes.get(project);
  if (index) return index;
  index = { hotspots: new Map(), scenes: new Map() };
  for (const scene of project.scenes) {
    if (!index.scenes.has(scene.name)) index.scenes.set(scene.name, { sceneId: scene.id });
    for (const hotspot of scene.hotspots) {
      if (!index.hotspots.has(hotspot.label)) index.hotspots.set(hotspot.label, { sceneId: scene.id, hotspotId: hotspot.id });
    }
  }
  indexes.set(project, index);
  return index;
}

export function validationTarget(project: TourProject, message: string): ValidationTarget | null {
  const hotspot = HOTSPOT.exec(message);
  if (hotspot) return nameIndex(project).hotspots.get(hotspot[1]) ?? null;
  const scene = SCENE.exec(message);
  return scene ? (nameIndex(project).scenes.get(scene[1]) ?? null) : null;
}

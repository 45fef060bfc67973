// What a validation message names, so choosing it in the list shows that scene or hotspot.
// The messages name scenes and hotspots by their quoted names; the first match in list order wins.
import type { TourProject } from "../../../model";

export interface ValidationTarget {
  sceneId: string;
  hotspotId?: string;
}

const HOTSPOT = /[Hh]otspot "(.*)" (?:has|references|points|needs)/;
const SCENE = /^Scene "(.*)" (?:references|quiz)/;

export function validationTarget(project: TourProject, message: string): ValidationTarget | null {
  const hotspot = HOTSPOT.exec(message);
  if (hotspot) {
    for (const scene of project.scenes) {
      const found = scene.hotspots.find((candidate) => candidate.label === hotspot[1]);
      if (found) return { sceneId: scene.id, hotspotId: found.id };
    }
    return null;
  }
  const scene = SCENE.exec(message);
  const named = scene && project.scenes.find((candidate) => candidate.name === scene[1]);
  return named ? { sceneId: named.id } : null;
}

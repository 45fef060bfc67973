// Guided tour stop operations: project in, project out; nothing else in the document changes.
import {
  DEFAULT_STOP_DURATION_SECONDS,
  STOP_DURATION_MAX_SECONDS,
  STOP_DURATION_MIN_SECONDS,
  defaultGuidedTour,
  effectiveAreas,
  makeId,
  sceneAreaId,
  type GuidedTour,
  type GuidedTourStop,
  type TourProject,
  type View,
} from "../../../model";

export function guidedTourOf(project: TourProject): GuidedTour {
  return { ...defaultGuidedTour(), ...project.guidedTour, stops: project.guidedTour?.stops ?? [] };
}

function withTour(project: TourProject, tour: GuidedTour): TourProject {
  return { ...project, guidedTour: tour };
}

/** A stop length as stored: whole seconds within 3..60; null for what is no number at all. */
export function stopSeconds(value: unknown): number | null {
  const number = typeof value === "string" ? (value.trim() === "" ? NaN : Number(value)) : typeof value === "number" ? value : NaN;
  if (!Number.isFinite(number)) return null;
  return Math.min(STOP_DURATION_MAX_SECONDS, Math.max(STOP_DURATION_MIN_SECONDS, Math.round(number)));
}

export function durationText(seconds: number): string {
  if (seconds < 60) return `${seconds} s`;
  const minutes = Math.floor(seconds / 60);
  const rest = seconds % 60;
  return rest === 0 ? `${minutes} min` : `${minutes} min ${rest} s`;
}

export function stopsSummary(tour: GuidedTour): string {
  const count = tour.stops.length;
  if (count === 0) return "No stops yet";
  const total = tour.stops.reduce((sum, stop) => sum + (Number.isFinite(stop.durationSeconds) ? stop.durationSeconds : 0), 0);
  return `${count} ${count === 1 ? "stop" : "stops"} · about ${durationText(total)}`;
}

export type TourOptions = Partial<Pick<GuidedTour, "enabled" | "autoStart" | "loop" | "idleRestartSeconds">>;

export function setTourOptions(project: TourProject, fields: TourOptions): TourProject {
  const next = { ...guidedTourOf(project), ...fields };
  if (fields.idleRestartSeconds !== undefined) {
    const seconds = Math.round(Number(fields.idleRestartSeconds));
    next.idleRestartSeconds = Number.isFinite(seconds) ? Math.max(0, seconds) : 0;
  }
  return withTour(project, next);
}

export function addViewStop(project: TourProject, sceneId: string, pose: View): { project: TourProject; count: number } {
  const tour = guidedTourOf(project);
  const stop: GuidedTourStop = {
    id: makeId("stop"),
    sceneId,
    view: { yaw: Math.round(pose.yaw), pitch: Math.round(pose.pitch), fov: Math.round(pose.fov) },
    durationSeconds: DEFAULT_STOP_DURATION_SECONDS,
  };
  const stops = [...tour.stops, stop];
  return { project: withTour(project, { ...tour, enabled: true, stops }), count: stops.length };
}

/** One stop per scene, area by area in area order, each area's scenes in scene-list order. */
export function oneStopPerScene(project: TourProject): TourProject {
  const tour = guidedTourOf(project);
  const stops: GuidedTourStop[] = [];
  for (const area of effectiveAreas(project)) {
    for (const scene of project.scenes) {
      if (sceneAreaId(project, scene) !== area.id) continue;
      const caption = scene.description?.trim();
      stops.push({ id: makeId("stop"), sceneId: scene.id, ...(caption ? { caption } : {}), durationSeconds: DEFAULT_STOP_DURATION_SECONDS });
    }
  }
  return withTour(project, { ...tour, enabled: true, stops });
}

export type StopFields = Partial<Pick<GuidedTourStop, "sceneId" | "view" | "caption" | "durationSeconds" | "narrationAssetId">>;

/** Merges fields into a stop; `undefined` removes an optional field. Null when there is no such stop. */
export function updateStop(project: TourProject, stopId: string, fields: StopFields): TourProject | null {
  const tour = guidedTourOf(project);
  const index = tour.stops.findIndex((stop) => stop.id === stopId);
  if (index < 0) return null;
  const before = tour.stops[index];
  const stop: GuidedTourStop = { ...before };
  for (const [key, value] of Object.entries(fields) as [keyof StopFields, unknown][]) {
    if (key === "durationSeconds") {
      const seconds = stopSeconds(value);
      if (seconds !== null) stop.durationSeconds = seconds;
    } else if (value === undefined || value === "") {
      delete stop[key];
    } else {
      (stop as unknown as Record<string, unknown>)[key] = value;
    }
  }
  if (fields.sceneId !== undefined && fields.sceneId !== before.sceneId && !("view" in fields)) delete stop.view;
  const stops = [...tour.stops];
  stops[index] = stop;
  return withTour(project, { ...tour, stops });
}

export function moveStop(project: TourProject, stopId: string, step: -1 | 1): TourProject | null {
  const tour = guidedTourOf(project);
  const index = tour.stops.findIndex((stop) => stop.id === stopId);
  const target = index + step;
  if (index < 0 || target < 0 || target >= tour.stops.length) return null;
  const stops = [...tour.stops];
  [stops[index], stops[target]] = [stops[target], stops[index]];
  return withTour(project, { ...tour, stops });
}

export function removeStop(project: TourProject, stopId: string): TourProject | null {
  const tour = guidedTourOf(project);
  const stops = tour.stops.filter((stop) => stop.id !== stopId);
  return stops.length === tour.stops.length ? null : withTour(project, { ...tour, stops });
}

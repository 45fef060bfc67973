// Deep links into a scene and a view: #scene=<scene id>&view=<yaw>,<pitch>,<fov>.
import { wrapDegrees } from "./utils";

export interface LinkedView {
  yaw: number;
  pitch: number;
  fov: number;
}

/** The scene id a fragment names, when it decodes and names an existing scene. */
export function sceneIdFromLocation(hash: string, sceneExists: (id: string) => boolean): string | null {
  const match = /(?:^|[#&])scene=([^&]*)/.exec(hash ?? "");
  if (!match) return null;
  let id: string;
  try {
    id = decodeURIComponent(match[1]);
  } catch {
    return null;
  }
  return sceneExists(id) ? id : null;
}

/** The view a fragment names (fov 75 when it gives only yaw and pitch), or null. */
export function viewFromLocation(hash: string): LinkedView | null {
  const match = /(?:^|[#&])view=(-?[\d.]+),(-?[\d.]+)(?:,([\d.]+))?/.exec(hash ?? "");
  if (!match) return null;
  const yaw = Number(match[1]);
  const pitch = Number(match[2]);
  const fov = match[3] === undefined ? 75 : Number(match[3]);
  if (!Number.isFinite(yaw) || !Number.isFinite(pitch) || !Number.isFinite(fov)) return null;
  return { yaw, pitch, fov };
}

/** The page's path and query with a fragment naming the scene (and no view). */
export function locationForScene(pathname: string, search: string, sceneId: string): string {
  return `${pathname}${search}#scene=${encodeURIComponent(sceneId)}`;
}

// Query parameters that only mean something to the visitor who has them: a shared link must not make
// its receivers join or lead a sync session.
const PRIVATE_QUERY_PARAMETERS = new Set(["vrsync", "session"]);

function withoutPrivateParameters(search: string): string {
  if (search === "" || search === "?") return search;
  const kept = search
    .slice(1)
    .split("&")
    .filter((part) => {
      const key = part.split("=")[0].replace(/\+/g, " ");
      let name = key;
      try {
        name = decodeURIComponent(key);
      } catch {
        // an undecodable name is kept as written
      }
      return !PRIVATE_QUERY_PARAMETERS.has(name);
    });
  return kept.length > 0 ? `?${kept.join("&")}` : "";
}

function round1(value: number): number {
  const rounded = Math.round(value * 10) / 10;
  return rounded === 0 ? 0 : rounded;
}

/** A link to the current scene and view, or the page address unchanged when no scene is open. */
export function shareUrlForView(href: string, sceneId: string | null | undefined, view: LinkedView): string {
  if (!sceneId) return href;
  const hashAt = href.indexOf("#");
  const withoutFragment = hashAt >= 0 ? href.slice(0, hashAt) : href;
  const queryAt = withoutFragment.indexOf("?");
  const base = queryAt >= 0 ? withoutFragment.slice(0, queryAt) : withoutFragment;
  const search = queryAt >= 0 ? withoutPrivateParameters(withoutFragment.slice(queryAt)) : "";
  const fov = Math.round(view.fov);
  return `${base}${search}#scene=${encodeURIComponent(sceneId)}&view=${round1(wrapDegrees(view.yaw))},${round1(view.pitch)},${fov === 0 ? 0 : fov}`;
}

// Read-only questions about a document that editor, packaging and player all ask the same way.
import { IMPLICIT_AREA_ID, IMPLICIT_AREA_NAME } from "./defaults";
import { isMediaHotspotType } from "./tables";
import type { Area, Asset, AssetKind, Hotspot, HotspotShape, Scene, TourProject } from "./types";

type AreasOf = { areas?: readonly Area[] | null };
type ScenesOf = { scenes?: readonly Scene[] | null; settings?: { startSceneId?: string } | null };

function list<T>(value: readonly T[] | null | undefined): readonly T[] {
  return Array.isArray(value) ? value : [];
}

/** The stored areas when there is at least one, else the single implicit area "General". */
export function effectiveAreas(doc: AreasOf): Area[] {
  const areas = list(doc.areas);
  return areas.length > 0 ? [...areas] : [{ id: IMPLICIT_AREA_ID, name: IMPLICIT_AREA_NAME }];
}

/** The area a scene belongs to: its areaId when that is an effective area, else the first one. */
export function sceneAreaId(doc: AreasOf, scene: { areaId?: string }): string {
  const areas = effectiveAreas(doc);
  const own = areas.find((a) => a.id === scene.areaId);
  return (own ?? areas[0]).id;
}

/** The stored start scene when it exists, else the first scene, else none. */
export function effectiveStartSceneId(doc: ScenesOf): string | undefined {
  const scenes = list(doc.scenes);
  const stored = doc.settings?.startSceneId;
  if (stored !== undefined && scenes.some((s) => s.id === stored)) return stored;
  return scenes[0]?.id;
}

export function effectiveStartScene(doc: ScenesOf): Scene | undefined {
  const id = effectiveStartSceneId(doc);
  return list(doc.scenes).find((s) => s.id === id);
}

/** marker, landmark (callout) or highlight (a polygon of 3 or more points wins over a callout). */
export function hotspotShape(hotspot: Pick<Hotspot, "type" | "polygon" | "callout">): HotspotShape {
  if (hotspot.type === "text") return "marker";
  if (Array.isArray(hotspot.polygon) && hotspot.polygon.length >= 3) return "highlight";
  if (hotspot.callout && typeof hotspot.callout === "object") return "landmark";
  return "marker";
}

export function isVideoPanorama(asset: Pick<Asset, "kind" | "mimeType">): boolean {
  return asset.kind === "panorama" && typeof asset.mimeType === "string" && asset.mimeType.startsWith("video/");
}

/**
 * Asset kind of a dropped or chosen file, or undefined when it cannot be used. Documents are PDFs
 * and plain text only: what a tour can show safely; anything a browser might run as a page (HTML,
 * SVG with script) is never taken in.
 */
export function assetKindForFile(fileName: string, mimeType: string): Exclude<AssetKind, "panorama" | "floorplan"> | undefined {
  const dot = fileName.lastIndexOf(".");
  const extension = dot >= 0 ? fileName.slice(dot + 1).toLowerCase() : "";
  const type = mimeType.toLowerCase();
  if (extension === "glb" || extension === "gltf" || type.startsWith("model/")) return "object";
  if (type === "image/svg+xml" || extension === "svg") return undefined;
  if (type.startsWith("image/")) return "image";
  if (type.startsWith("video/")) return "video";
  if (type.startsWith("audio/")) return "audio";
  if (extension === "pdf" || type === "application/pdf") return "document";
  if (type === "text/plain" || (extension === "txt" && type === "")) return "document";
  return undefined;
}

/** Ids of every asset the document refers to; assets in use cannot be deleted and only these are exported. */
export function usedAssetIds(doc: Partial<TourProject>): Set<string> {
  const used = new Set<string>();
  const add = (id: unknown) => {
    if (typeof id === "string" && id !== "") used.add(id);
  };
  add(doc.theme?.logoAssetId);
  // "none" is the welcome page's way of saying "no logo", not an asset id.
  if (doc.welcomePage?.logoAssetId !== "none") add(doc.welcomePage?.logoAssetId);
  add(doc.welcomePage?.backgroundAssetId);
  add(doc.viewer?.backgroundAudioAssetId);
  for (const id of list(doc.viewer?.contact?.galleryAssetIds)) add(id);
  add(doc.viewer?.contact?.brochureAssetId);
  for (const stop of list(doc.guidedTour?.stops)) add(stop?.narrationAssetId);
  for (const preset of list(doc.hotspotPresets)) add(preset?.appearance?.iconAssetId);
  for (const scene of list(doc.scenes)) {
    if (!scene) continue;
    add(scene.thumbnailAssetId);
    add(scene.panoramaAssetId);
    for (const hotspot of list(scene.hotspots)) {
      if (!hotspot) continue;
      add(hotspot.iconAssetId);
      if (hotspot.type === "info") {
        add(hotspot.objectAssetId);
        add(hotspot.imageAssetId);
      }
      if (isMediaHotspotType(hotspot.type)) {
        add(hotspot.assetId);
        for (const item of list(hotspot.gallery)) add(item?.assetId);
      }
    }
  }
  for (const plan of list(doc.floorplans)) add(plan?.assetId);
  return used;
}

// What preview and export both build from the document: stand-in panoramas, only the assets in
// use, lighter panorama versions, scene thumbnails, and the page builder loaded on demand.
import { isVideoPanorama, usedAssetIds, type Asset, type TourProject } from "../../../model";
import { needsPlaceholderPanorama, PLACEHOLDER_ASSET_PREFIX, withPlaceholderPanoramas } from "../../../packaging/placeholderPanorama";
import type { PanoramaVariantIds } from "../../../packaging/playerPage";
import { canvasPictureWork, type PictureWork } from "./canvasPictures";
import type { HostPicture, HostPictureMaker, HostPictureRequest, HostRoom, HostVersion } from "./hostPictures";
import { base64Bytes, proportionalHeight, variantPlan } from "./pictureMath";

export type PageBuilder = typeof import("../../../packaging/index");

export interface PreparedOutput {
  project: TourProject;
  panoramaVariants: Record<string, PanoramaVariantIds>;
  sceneThumbnails: Record<string, string>;
  builder: PageBuilder;
}

type Picture = { readonly width: number; readonly height: number; close(): void };

export interface PrepareOptions {
  optimiseImages: boolean;
  onProgress?: (done: number, total: number) => void;
  /** Where the pictures are decoded, scaled and encoded; the page's canvas unless given. */
  pictures?: PictureWork<Picture>;
  /** The desktop host, which draws the stand-in rooms and makes the versions and thumbnails of JPEG panoramas on disk first. */
  host?: HostPictureMaker;
}

const hasData = (asset: Asset) => typeof asset.dataUrl === "string" && asset.dataUrl !== "";
const hasFile = (asset: Asset) => typeof asset.filePath === "string" && asset.filePath !== "";

function stemOf(name: string | undefined): string {
  const trimmed = (name ?? "").replace(/\.[^./\\]*$/, "");
  return trimmed || "panorama";
}

async function dataUrlOf(address: string): Promise<string | null> {
  try {
    const response = await fetch(address);
    if (!response.ok) return null;
    const blob = await response.blob();
    return await new Promise<string | null>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : null);
      reader.onerror = () => resolve(null);
      reader.readAsDataURL(blob);
    });
  } catch {
    return null;
  }
}

/**
 * Every scene panorama is made to hold bytes the package can carry, or to be recognised as having
 * none: a picture known only by a page address is read into the document, and one that still has
 * no data or file loses its size and address, so the stand-in rule and the keep rule agree.
 */
async function withPackageBytes(project: TourProject): Promise<TourProject> {
  const panoramaIds = new Set(project.scenes.map((scene) => scene.panoramaAssetId));
  const assets = await Promise.all(
    project.assets.map(async (asset) => {
      if (!panoramaIds.has(asset.id) || hasData(asset) || hasFile(asset)) return asset;
      const dataUrl = asset.objectUrl ? await dataUrlOf(asset.objectUrl) : null;
      if (dataUrl) return { ...asset, dataUrl };
      const bare = { ...asset };
      delete bare.objectUrl;
      delete bare.sizeBytes;
      return bare;
    }),
  );
  return { ...project, assets };
}

function withoutUnused(project: TourProject): TourProject {
  const used = usedAssetIds(project);
  return { ...project, assets: project.assets.filter((asset) => used.has(asset.id)) };
}

function variantAsset(source: Asset, suffix: string, dataUrl: string): Asset {
  const copy: Asset = {
    ...source,
    id: `${source.id}-${suffix}`,
    name: `${stemOf(source.name)}-${suffix}.jpg`,
    relativePath: `assets/${source.id}-${suffix}.jpg`,
    mimeType: "image/jpeg",
    dataUrl,
    sizeBytes: base64Bytes(dataUrl),
  };
  // A version is its own picture: it never points at the original's file or address.
  delete copy.filePath;
  delete copy.objectUrl;
  return copy;
}

function hostVariantAsset(source: Asset, suffix: string, made: HostVersion): Asset {
  const copy: Asset = {
    ...source,
    id: `${source.id}-${suffix}`,
    name: `${stemOf(source.name)}-${suffix}.jpg`,
    relativePath: `assets/${source.id}-${suffix}.jpg`,
    mimeType: "image/jpeg",
    filePath: made.path,
    sizeBytes: made.sizeBytes,
  };
  delete copy.dataUrl;
  delete copy.objectUrl;
  return copy;
}

const isJpegFile = (asset: Asset) =>
  hasFile(asset) &&
  typeof asset.relativePath === "string" &&
  asset.relativePath !== "" &&
  (asset.mimeType === "image/jpeg" || /\.jpe?g$/i.test(asset.relativePath));

interface HostMade {
  /** Panorama id to the host's versions of it (only those made without error). */
  panoramas: Map<string, HostPicture>;
  /** Scene id to its thumbnail. */
  thumbnails: Map<string, string>;
}

const sceneFacesOwnThumbnail = (project: TourProject, scene: TourProject["scenes"][number]) =>
  !!scene.thumbnailAssetId && project.assets.some((asset) => asset.id === scene.thumbnailAssetId);

/**
 * Has the host draw the stand-in room of every scene that needs one, with its lighter versions and
 * thumbnail; the scenes it answers for carry the room's file. Any host failure leaves the rooms to
 * the page's canvas (all of them, or the ones that came back with an error).
 */
async function hostRooms(project: TourProject, options: PrepareOptions): Promise<{ rooms: Map<string, HostRoom>; made: HostMade }> {
  const made: HostMade = { panoramas: new Map(), thumbnails: new Map() };
  const rooms = new Map<string, HostRoom>();
  const scenes = project.scenes.filter((scene) => needsPlaceholderPanorama(project, scene));
  if (!options.host || scenes.length === 0) return { rooms, made };
  let answers: HostRoom[];
  try {
    answers = await options.host.rooms(
      scenes.map((scene) => ({
        name: scene.name ?? "",
        category: typeof scene.category === "string" ? scene.category : "",
        yaw: scene.initialView?.yaw ?? 0,
        pitch: scene.initialView?.pitch ?? 0,
        variants: options.optimiseImages,
        thumbnail: !sceneFacesOwnThumbnail(project, scene),
      })),
    );
  } catch {
    return { rooms, made };
  }
  scenes.forEach((scene, i) => {
    const room = answers[i];
    if (!room || room.error || !room.path || room.sizeBytes === undefined) return;
    rooms.set(scene.id, room);
    if (room.thumbnail) made.thumbnails.set(scene.id, room.thumbnail);
    if (options.optimiseImages && (room.light || room.preview)) {
      made.panoramas.set(`${PLACEHOLDER_ASSET_PREFIX}${scene.id}`, { relativePath: "", light: room.light, preview: room.preview });
    }
  });
  return { rooms, made };
}

/**
 * Hands the JPEG panoramas on disk to the host: one entry per panorama (its versions and the first
 * scene's thumbnail), and one more per further scene that faces it another way.
 */
async function hostPictures(project: TourProject, options: PrepareOptions, rooms: HostMade): Promise<HostMade> {
  const made: HostMade = { panoramas: new Map(rooms.panoramas), thumbnails: new Map(rooms.thumbnails) };
  if (!options.host) return made;
  const byId = new Map(project.assets.map((asset) => [asset.id, asset]));
  const requests: HostPictureRequest[] = [];
  const owners: Array<{ assetId: string | null; sceneId: string | null }> = [];
  for (const asset of project.assets) {
    const scenes = project.scenes.filter((scene) => scene.panoramaAssetId === asset.id);
    if (asset.kind !== "panorama" || scenes.length === 0 || isVideoPanorama(asset) || !isJpegFile(asset)) continue;
    if (asset.id.startsWith(PLACEHOLDER_ASSET_PREFIX) && !asset.dataUrl) continue;  // a room the host already drew
    const facing = scenes.filter((scene) => !(scene.thumbnailAssetId && byId.get(scene.thumbnailAssetId)));
    const view = (i: number) => ({ yaw: facing[i]?.initialView?.yaw ?? 0, pitch: facing[i]?.initialView?.pitch ?? 0 });
    requests.push({
      relativePath: asset.relativePath as string,
      ...(asset.sizeBytes ? { sizeBytes: asset.sizeBytes } : {}),
      ...view(0),
      variants: options.optimiseImages,
      thumbnail: facing.length > 0,
    });
    owners.push({ assetId: asset.id, sceneId: facing[0]?.id ?? null });
    for (let i = 1; i < facing.length; i += 1) {
      requests.push({ relativePath: asset.relativePath as string, ...view(i), variants: false, thumbnail: true });
      owners.push({ assetId: null, sceneId: facing[i].id });
    }
  }
  if (requests.length === 0) return made;
  let answers: HostPicture[];
  try {
    answers = await options.host.make(requests, (done, total) => {
      if (done < total) options.onProgress?.(done, total);
    });
  } catch {
    return made;  // the page makes them all
  }
  answers.forEach((answer, i) => {
    const owner = owners[i];
    if (!owner || answer.error) return;
    if (owner.assetId && options.optimiseImages) made.panoramas.set(owner.assetId, answer);
    if (owner.sceneId && answer.thumbnail) made.thumbnails.set(owner.sceneId, answer.thumbnail);
  });
  return made;
}

async function optimisePanoramas(
  project: TourProject,
  work: PictureWork<Picture>,
  onProgress?: (done: number, total: number) => void,
  fromHost: Map<string, HostPicture> = new Map(),
): Promise<{ project: TourProject; variants: Record<string, PanoramaVariantIds> }> {
  const used = new Set(project.scenes.map((scene) => scene.panoramaAssetId));
  const candidates = project.assets.filter(
    (a) => a.kind === "panorama" && used.has(a.id) && !isVideoPanorama(a) && (hasData(a) || !!a.objectUrl || fromHost.has(a.id)),
  );
  const replaced = new Map<string, Asset>();
  const added: Asset[] = [];
  const variants: Record<string, PanoramaVariantIds> = {};
  for (const [index, asset] of candidates.entries()) {
    const host = fromHost.get(asset.id);
    if (host) {
      if (host.full) {
        const full: Asset = { ...asset, name: `${stemOf(asset.name)}.jpg`, mimeType: "image/jpeg", filePath: host.full.path, sizeBytes: host.full.sizeBytes };
        delete full.objectUrl;
        delete full.dataUrl;
        replaced.set(asset.id, full);
      }
      const made: PanoramaVariantIds = {};
      if (host.light) {
        added.push(hostVariantAsset(asset, "light", host.light));
        made.light = `${asset.id}-light`;
      }
      if (host.preview) {
        added.push(hostVariantAsset(asset, "preview", host.preview));
        made.preview = `${asset.id}-preview`;
      }
      if (made.light || made.preview) variants[asset.id] = made;
      continue;
    }
    onProgress?.(index, candidates.length);
    let picture: Picture | null = null;
    try {
      picture = await work.decodePicture(asset.dataUrl || asset.objectUrl || "");
      const bytes = asset.sizeBytes ?? base64Bytes(asset.dataUrl ?? "");
      const plan = variantPlan(picture.width, bytes);
      const size = (w: number) => proportionalHeight(picture!.width, picture!.height, w);
      const made: PanoramaVariantIds = {};
      if (plan.full !== null) {
        const dataUrl = work.resizedJpeg(picture, plan.full, size(plan.full), 0.85);
        const full: Asset = { ...asset, name: `${stemOf(asset.name)}.jpg`, mimeType: "image/jpeg", dataUrl, sizeBytes: base64Bytes(dataUrl) };
        delete full.objectUrl;
        delete full.filePath;
        replaced.set(asset.id, full);
      }
      const pending: Asset[] = [];
      if (plan.light !== null) {
        pending.push(variantAsset(asset, "light", work.resizedJpeg(picture, plan.light, size(plan.light), 0.8)));
        made.light = `${asset.id}-light`;
      }
      if (plan.preview !== null) {
        pending.push(variantAsset(asset, "preview", work.resizedJpeg(picture, plan.preview, size(plan.preview), 0.6)));
        made.preview = `${asset.id}-preview`;
      }
      added.push(...pending);
      if (made.light || made.preview) variants[asset.id] = made;
    } catch {
      // A panorama that cannot be decoded goes into the package as it is.
      replaced.delete(asset.id);
    } finally {
      picture?.close();
    }
  }
  onProgress?.(candidates.length, candidates.length);
  return { project: { ...project, assets: [...project.assets.map((a) => replaced.get(a.id) ?? a), ...added] }, variants };
}

async function sceneThumbnails(
  project: TourProject,
  work: PictureWork<Picture>,
  fromHost: Map<string, string> = new Map(),
): Promise<Record<string, string>> {
  const byId = new Map(project.assets.map((asset) => [asset.id, asset]));
  const thumbnails: Record<string, string> = {};
  for (const scene of project.scenes) {
    const made = fromHost.get(scene.id);
    if (made) {
      thumbnails[scene.id] = made;
      continue;
    }
    const own = scene.thumbnailAssetId ? byId.get(scene.thumbnailAssetId) : undefined;
    const source = own ?? byId.get(scene.panoramaAssetId);
    const address = source?.dataUrl || source?.objectUrl;
    if (!source || !address) continue;
    let picture: Picture | null = null;
    try {
      picture = await work.decodePicture(address, !own && isVideoPanorama(source));
      thumbnails[scene.id] = own
        ? work.pictureThumbnail(picture)
        : work.panoramaThumbnail(picture, scene.initialView?.yaw ?? 0, scene.initialView?.pitch ?? 0);
    } catch {
      // The scene shows no thumbnail.
    } finally {
      picture?.close();
    }
  }
  return thumbnails;
}

let builderLoad: Promise<PageBuilder> | null = null;

export function loadBuilder(): Promise<PageBuilder> {
  builderLoad ??= import("../../../packaging/loadBuilder").then((m) => m.loadPlayerPageBuilder());
  builderLoad.catch(() => {
    builderLoad = null;
  });
  return builderLoad;
}

export async function prepareOutput(source: TourProject, options: PrepareOptions): Promise<PreparedOutput> {
  const builder = loadBuilder();
  const work: PictureWork<Picture> = options.pictures ?? canvasPictureWork;
  const withBytes = await withPackageBytes(source);
  const drawn = await hostRooms(withBytes, options);
  const rooms = new Map<string, string>();
  const placeheld = withPlaceholderPanoramas(withBytes, (scene) => {
    const made = drawn.rooms.get(scene.id);
    if (made) return { filePath: made.path as string, sizeBytes: made.sizeBytes as number };
    const key = JSON.stringify([scene.name ?? "", String(scene.category ?? "")]);
    if (!rooms.has(key)) rooms.set(key, work.placeholderJpeg(scene));
    return rooms.get(key)!;
  });
  const used = withoutUnused(placeheld);
  const host = await hostPictures(used, options, drawn.made);
  const optimised = options.optimiseImages
    ? await optimisePanoramas(used, work, options.onProgress, host.panoramas)
    : { project: used, variants: {} };
  const thumbnails = await sceneThumbnails(optimised.project, work, host.thumbnails);
  return { project: optimised.project, panoramaVariants: optimised.variants, sceneThumbnails: thumbnails, builder: await builder };
}

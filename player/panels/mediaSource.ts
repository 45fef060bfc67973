// Where a panel's model or document comes from: over http its address, fetched by the loader; on a page
// opened from disk, which may not fetch, the bytes the package's script beside the file hands over.
// The bytes are parsed and let go of; only the player's disk media keep a copy for the next visit.
import type * as ThreeModule from "three";
import type { ModelRuntime } from "../core/modules";
import { buildPdfSource } from "./pdf";

export type ReadDiskMedia = (address: string) => Promise<ArrayBuffer | null>;

/** The folder a model's own references (buffers, textures) resolve against, as the loader takes it when fetching. */
function folderOf(address: string): string {
  const path = address.split(/[?#]/)[0];
  return path.slice(0, path.lastIndexOf("/") + 1);
}

/** The model's scene: parsed from the disk bytes when there are any, else loaded from its address. */
export async function loadModelScene(
  GLTFLoader: ModelRuntime["GLTFLoader"],
  address: string,
  readDiskMedia: ReadDiskMedia | undefined,
  progress?: (loaded: number, total: number | null) => void,
): Promise<ThreeModule.Object3D> {
  const bytes = readDiskMedia ? await readDiskMedia(address) : null;
  const loader = new GLTFLoader();
  if (bytes) {
    progress?.(bytes.byteLength, bytes.byteLength);
    return (await loader.parseAsync(bytes, folderOf(address))).scene;
  }
  const gltf = await loader.loadAsync(address, (event) =>
    progress?.(event.loaded, event.lengthComputable && event.total > 0 ? event.total : null),
  );
  return gltf.scene;
}

/** What pdf.js opens the document from: the disk bytes when there are any, else its address (or a data address's bytes). */
export async function pdfSourceFor(address: string, readDiskMedia: ReadDiskMedia | undefined): Promise<{ url: string } | { data: Uint8Array } | null> {
  const bytes = readDiskMedia ? await readDiskMedia(address) : null;
  return bytes ? { data: new Uint8Array(bytes) } : buildPdfSource(address);
}

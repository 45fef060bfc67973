// Media of a tour opened from disk (file: addresses), where the page may not fetch the files beside it
// nor hand them to WebGL. A package made to open from disk carries beside each panorama, picture,
// 3D model and PDF document `<file>.js`, a classic script that adds [file name, Base64 of the bytes] to
// `window.orbiskDiskMedia` (packaging/diskMedia.ts writes it). The bytes become a blob: pictures and
// videos show from its object address, which WebGL accepts; models and documents are parsed from its
// bytes. Without such a script the address is used as it is.

const GLOBAL = "orbiskDiskMedia";

type Entry = [string, string];

function fileNameOf(address: string): string {
  const path = address.split(/[?#]/)[0];
  const last = path.slice(path.lastIndexOf("/") + 1);
  try {
    return decodeURIComponent(last);
  } catch {
    return last;
  }
}

function takeEntry(name: string): string | null {
  const list = (window as unknown as Record<string, Entry[] | undefined>)[GLOBAL];
  if (!Array.isArray(list)) return null;
  const index = list.findIndex((entry) => Array.isArray(entry) && entry[0] === name);
  if (index < 0) return null;
  // The text is let go of once its bytes are in a blob.
  const [, base64] = list.splice(index, 1)[0];
  return typeof base64 === "string" ? base64 : null;
}

async function blobOf(base64: string): Promise<Blob> {
  try {
    // The browser decodes a data: address natively, far faster than a loop over the text.
    return await (await fetch(`data:application/octet-stream;base64,${base64}`)).blob();
  } catch {
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return new Blob([bytes]);
  }
}

function loadScript(address: string): Promise<boolean> {
  return new Promise((resolve) => {
    const script = document.createElement("script");
    script.src = address;
    script.async = true;
    script.onload = () => {
      script.remove();
      resolve(true);
    };
    script.onerror = () => {
      script.remove();
      resolve(false);
    };
    document.head.appendChild(script);
  });
}

export interface DiskMedia {
  /** An address the page may hand to WebGL: an object address from the medium's script, else the address itself. */
  resolve(address: string): Promise<string>;
  /**
   * The medium's bytes from its script, for what the page parses itself (a model, a document); null
   * when the page is not opened from disk or the package carries no script for it (fetch the address then).
   */
  bytes(address: string): Promise<ArrayBuffer | null>;
}

interface Loaded {
  /** The object address, or the address itself when no script gave the bytes. */
  address: string;
  blob: Blob | null;
}

/**
 * Media kept for a later visit: a few more than the texture cache holds. Each holds one blob, the
 * only copy of its bytes the page keeps (the script's text is let go of once they are in it).
 */
const KEPT_MEDIA = 10;

const passesThrough = (address: string) => address === "" || /^(data|blob|https?):/i.test(address);

export function createDiskMedia(isFilePage: boolean): DiskMedia {
  // Insertion ordered, oldest first; a hit moves to the end.
  const loaded = new Map<string, Promise<Loaded>>();
  const forgetOldest = () => {
    while (loaded.size > KEPT_MEDIA) {
      const [oldest, made] = loaded.entries().next().value as [string, Promise<Loaded>];
      loaded.delete(oldest);
      void made.then((medium) => {
        if (medium.blob) URL.revokeObjectURL(medium.address);
      });
    }
  };
  const load = (address: string): Promise<Loaded> => {
    let known = loaded.get(address);
    if (known) {
      loaded.delete(address);
      loaded.set(address, known);
      return known;
    }
    known = (async (): Promise<Loaded> => {
      const name = fileNameOf(address);
      const base64 = takeEntry(name) ?? ((await loadScript(`${address.split(/[?#]/)[0]}.js`)) ? takeEntry(name) : null);
      if (base64 === null) return { address, blob: null };
      const blob = await blobOf(base64);
      return { address: URL.createObjectURL(blob), blob };
    })();
    // A failure leaves the address as it is (and is tried again next time).
    known = known.catch(() => {
      loaded.delete(address);
      return { address, blob: null };
    });
    loaded.set(address, known);
    forgetOldest();
    return known;
  };
  return {
    async resolve(address) {
      if (!isFilePage || passesThrough(address)) return address;
      return (await load(address)).address;
    },
    async bytes(address) {
      if (!isFilePage || passesThrough(address)) return null;
      const { blob } = await load(address);
      // A copy for the caller to parse and drop; the blob stays for the next visit.
      return blob ? blob.arrayBuffer() : null;
    },
  };
}

// Media of a tour opened from disk (file: addresses), where the page may not fetch the files beside it
// nor hand them to WebGL. A package made to open from disk carries beside each panorama `<file>.js`,
// a classic script that adds [file name, Base64 of the bytes] to `window.orbiskDiskMedia`
// (packaging/diskMedia.ts writes it). The bytes become an object address, which WebGL accepts.
// Without such a script the address is used as it is.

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
}

/** Object addresses kept for a later visit: a few more than the texture cache holds. */
const KEPT_ADDRESSES = 10;

export function createDiskMedia(isFilePage: boolean): DiskMedia {
  // Insertion ordered, oldest first; a hit moves to the end.
  const resolved = new Map<string, Promise<string>>();
  const forgetOldest = () => {
    while (resolved.size > KEPT_ADDRESSES) {
      const [oldest, made] = resolved.entries().next().value as [string, Promise<string>];
      resolved.delete(oldest);
      void made.then((url) => {
        if (url.startsWith("blob:")) URL.revokeObjectURL(url);
      });
    }
  };
  return {
    resolve(address) {
      if (!isFilePage || address === "" || /^(data|blob|https?):/i.test(address)) return Promise.resolve(address);
      let known = resolved.get(address);
      if (known) {
        resolved.delete(address);
        resolved.set(address, known);
        forgetOldest();
      } else {
        known = (async () => {
          const name = fileNameOf(address);
          const base64 = takeEntry(name) ?? ((await loadScript(`${address.split(/[?#]/)[0]}.js`)) ? takeEntry(name) : null);
          if (base64 === null) return address;
          return URL.createObjectURL(await blobOf(base64));
        })();
        // A failure leaves the address as it is (and is tried again next time).
        known = known.catch(() => {
          resolved.delete(address);
          return address;
        });
        resolved.set(address, known);
        forgetOldest();
      }
      return known;
    },
  };
}

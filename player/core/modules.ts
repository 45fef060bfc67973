// The page has no separate script files: each inline library source becomes a module through an object
// address, made only when it is first needed.
import type * as ThreeModule from "three";
import type { GLTFLoader as GLTFLoaderClass } from "three/examples/jsm/loaders/GLTFLoader.js";

export type Three = typeof ThreeModule;

export interface LibrarySources {
  threeModuleSource: string;
  gltfLoaderSource: string;
  bufferGeometryUtilsSource: string;
}

export interface ModelRuntime {
  THREE: Three;
  GLTFLoader: typeof GLTFLoaderClass;
}

export function createModuleUrl(source: string): string {
  return URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
}

/** Points a module's imports of `three` (and of a relative module) at in-memory module addresses. */
export function rewriteImports(source: string, replacements: Record<string, string>): string {
  let result = source;
  for (const [specifier, address] of Object.entries(replacements)) {
    const escaped = specifier.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    result = result.replace(new RegExp(`from\\s*(['"])${escaped}\\1;`, "g"), () => `from '${address}';`);
  }
  return result;
}

function importModule(address: string): Promise<unknown> {
  return import(/* @vite-ignore */ address);
}

export function createModuleLoader(sources: LibrarySources) {
  let threeUrl: string | null = null;
  let threePromise: Promise<Three> | null = null;
  let modelRuntimePromise: Promise<ModelRuntime> | null = null;

  function threeAddress(): string {
    if (threeUrl === null) threeUrl = createModuleUrl(sources.threeModuleSource);
    return threeUrl;
  }

  function loadThree(): Promise<Three> {
    if (threePromise === null) {
      threePromise = importModule(threeAddress()) as Promise<Three>;
      // A failed import may be retried by a later call.
      threePromise.catch(() => {
        threePromise = null;
      });
    }
    return threePromise;
  }

  function getModelRuntime(): Promise<ModelRuntime> {
    if (modelRuntimePromise === null) {
      modelRuntimePromise = (async () => {
        const three = threeAddress();
        const utilsUrl = createModuleUrl(rewriteImports(sources.bufferGeometryUtilsSource, { three }));
        const loaderUrl = createModuleUrl(
          rewriteImports(sources.gltfLoaderSource, { three, "../utils/BufferGeometryUtils.js": utilsUrl }),
        );
        const loader = (await importModule(loaderUrl)) as { GLTFLoader: typeof GLTFLoaderClass };
        const THREE = await loadThree();
        return { THREE, GLTFLoader: loader.GLTFLoader };
      })();
      modelRuntimePromise.catch(() => {
        modelRuntimePromise = null;
      });
    }
    return modelRuntimePromise;
  }

  return { createModuleUrl, loadThree, getModelRuntime };
}

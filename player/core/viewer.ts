// The renderer, camera and panorama spheres, the crossfade between two spheres, and the textures they show.
import type * as ThreeModule from "three";
import { VIEW_LIMITS } from "../../model";
import type { Three } from "./modules";
import { createTextureStrips } from "./textureStrips";
import { clamp, sphericalPosition } from "./utils";

export const SPHERE_RADIUS = 8;

export interface ViewState {
  yaw: number;
  pitch: number;
  fov: number;
}

interface PanoramaSphere {
  mesh: ThreeModule.Mesh;
  material: ThreeModule.ShaderMaterial;
  texture: ThreeModule.Texture;
  assetId: string;
}

interface Crossfade {
  outgoing: PanoramaSphere;
  incoming: PanoramaSphere;
  startedAt: number;
  durationMs: number;
}

export interface Viewer {
  readonly THREE: Three;
  readonly renderer: ThreeModule.WebGLRenderer;
  readonly tourScene: ThreeModule.Scene;
  readonly camera: ThreeModule.PerspectiveCamera;
  readonly raycaster: ThreeModule.Raycaster;
  maxTextureSize(): number;
  updateCamera(): void;
  /** Fits the drawing buffer to the stage; true when its size changed (the view then needs a draw). */
  resizeRenderer(): boolean;
  cameraDirection(): [number, number, number];
  showPanoramaTexture(texture: ThreeModule.Texture, assetId: string): void;
  setPendingCrossfade(ms: number): void;
  /** Advances a running crossfade; true while one ran this frame (the frame then needs a draw). */
  stepCrossfade(now: number): boolean;
  /** Asset ids whose pictures are on a sphere now, including one still fading out. */
  displayedAssetIds(): string[];
  /** The picture on the current panorama sphere (the incoming one during a crossfade), or null before the first. */
  panoramaTexture(): ThreeModule.Texture | null;
  /** Frees a texture the caller no longer needs; one still on a sphere is freed when it leaves it. */
  releaseTexture(texture: ThreeModule.Texture): void;
  preparePanoramaTexture(texture: ThreeModule.Texture): ThreeModule.Texture;
  /** Prepares the panorama sphere's shader ahead of the first picture, and keeps it for the page's life. */
  prepareSphereShader(): void;
  /**
   * Puts a still picture on the GPU now rather than in the next frame's draw, and lets go of its decoded
   * copy: from then on the texture alone holds the picture.
   */
  uploadTexture(texture: ThreeModule.Texture): void;
  /** Whether still pictures can go to the GPU a strip per frame here (WebGL2 with fences). */
  canUploadInStrips(): boolean;
  /**
   * Puts a still picture on the GPU a strip per frame rather than in one long task, and lets go of its
   * decoded copy once it is whole. Resolves true then, or false when it was called off (the texture
   * released, the context lost); the texture is then as before, ready for a whole upload. `urgent` is for
   * a picture someone waits to show, which goes before pictures uploaded ahead of need. Null when strips
   * do not apply (no fences, a lost context, a picture already on the GPU or a video).
   */
  uploadInStrips(texture: ThreeModule.Texture, urgent: boolean): Promise<boolean> | null;
  isUploadingInStrips(texture: ThreeModule.Texture): boolean;
  /** Runs once a frame: the next strip, when the GPU has finished with the last one. */
  stepUploads(): void;
  render(): void;
}

export interface ViewerOptions {
  THREE: Three;
  canvas: HTMLCanvasElement;
  stage: HTMLElement;
  overlay: HTMLElement;
  context?: WebGL2RenderingContext | WebGLRenderingContext | null;
  view: ViewState;
  now(): number;
}

const RELEASE_WHEN_HIDDEN = "releaseWhenHidden";

const SPHERE_VERTEX_SHADER = `
varying vec2 vUv;
void main() {
  vUv = uv;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;

const SPHERE_FRAGMENT_SHADER = `
uniform sampler2D map;
uniform float opacity;
varying vec2 vUv;
void main() {
  gl_FragColor = vec4(texture2D(map, vUv).rgb, opacity);
}`;

/**
 * Panorama pictures are sRGB, with no mipmaps (they would double a panorama's memory) and linear
 * filtering. Still pictures take the path three.js uses for video frames: a plain RGBA upload with the
 * sRGB decode in the shader, several times faster for a full-size panorama than an sRGB-format texture
 * (whose storage allocation and upload dominate the time to the first sharp picture). Their `update` is
 * a no-op: the picture never changes after its one upload.
 */
export function preparePanoramaTexture(THREE: Three, texture: ThreeModule.Texture): ThreeModule.Texture {
  const asFrame = texture as ThreeModule.Texture & { isVideoTexture?: boolean; update?: () => void };
  if (asFrame.isVideoTexture !== true) {
    asFrame.isVideoTexture = true;
    asFrame.update = () => undefined;
  }
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.generateMipmaps = false;
  texture.minFilter = THREE.LinearFilter;
  texture.magFilter = THREE.LinearFilter;
  texture.flipY = false;
  texture.needsUpdate = true;
  return texture;
}

export function createViewer(options: ViewerOptions): Viewer {
  const { THREE, canvas, stage, overlay, view } = options;
  const renderer = new THREE.WebGLRenderer({
    canvas,
    context: (options.context as WebGL2RenderingContext | undefined) ?? undefined,
    // The panorama is a filtered texture filling the view: multisampling would only smooth the few
    // mesh edges, at several times the drawing buffer's memory and fill cost.
    antialias: false,
  });
  renderer.outputColorSpace = THREE.SRGBColorSpace;
  renderer.xr.enabled = true;
  // The XR origin is the headset's starting eye position, where the sphere and hotspot meshes are centred.
  renderer.xr.setReferenceSpaceType("local");

  const strips = createTextureStrips(THREE, renderer, (texture) => {
    preparePanoramaTexture(THREE, texture);
  });
  // Strips still waiting belong to the context that went.
  canvas.addEventListener("webglcontextlost", () => strips.cancelAll());

  const tourScene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(75, 1, 0.01, 100);
  const raycaster = new THREE.Raycaster();
  let drawnWidth = 0;
  let drawnHeight = 0;
  let drawnRatio = 0;
  let zoomScaleShown = "";

  let sharedGeometry: ThreeModule.SphereGeometry | null = null;
  let sphere: PanoramaSphere | null = null;
  let crossfade: Crossfade | null = null;
  let pendingCrossfadeMs = 0;

  function geometry(): ThreeModule.SphereGeometry {
    if (sharedGeometry === null) {
      // 64 x 32 quads keep straight lines straight to well under a pixel; finer only costs vertices.
      sharedGeometry = new THREE.SphereGeometry(SPHERE_RADIUS, 64, 32);
      // Panorama textures are uploaded without a vertical flip (a flip of a full-size picture is slow),
      // so the sphere reads its pictures upside down instead.
      const uv = sharedGeometry.attributes.uv as ThreeModule.BufferAttribute;
      for (let i = 0; i < uv.count; i += 1) uv.setY(i, 1 - uv.getY(i));
      uv.needsUpdate = true;
    }
    return sharedGeometry;
  }

  // The sphere shows its picture's sRGB values as they are: decoding them to linear light in the shader
  // and encoding them again for the screen (what a standard material does) gives back the same colours
  // at the cost of two power functions per pixel, most of a software renderer's frame.
  function sphereMaterial(texture: ThreeModule.Texture, transparent: boolean): ThreeModule.ShaderMaterial {
    return new THREE.ShaderMaterial({
      uniforms: { map: { value: texture }, opacity: { value: transparent ? 0 : 1 } },
      vertexShader: SPHERE_VERTEX_SHADER,
      fragmentShader: SPHERE_FRAGMENT_SHADER,
      side: THREE.BackSide,
      transparent,
      depthWrite: !transparent,
    });
  }

  // Holds the sphere's shader program: three.js drops a program as soon as no material uses it, which
  // would otherwise happen at every picture change (the old sphere goes before the new one is drawn).
  let shaderHolder: ThreeModule.ShaderMaterial | null = null;
  function prepareSphereShader(): void {
    if (shaderHolder) return;
    // A one-pixel stand-in with the same texture settings selects the same program; it is never uploaded.
    const stand = preparePanoramaTexture(THREE, new THREE.DataTexture(new Uint8Array([0, 0, 0, 255]), 1, 1));
    shaderHolder = sphereMaterial(stand, false);
    const holder = new THREE.Scene();
    const mesh = new THREE.Mesh(geometry(), shaderHolder);
    mesh.scale.set(-1, 1, 1);
    holder.add(mesh);
    // Drawn once, in black on the black canvas, rather than only compiled: a software renderer builds
    // the program and its pipeline at the first draw, which would otherwise hold up the first picture.
    renderer.render(holder, camera);
  }

  function makeSphere(texture: ThreeModule.Texture, assetId: string, transparent: boolean): PanoramaSphere {
    const material = sphereMaterial(texture, transparent);
    const mesh = new THREE.Mesh(geometry(), material);
    mesh.scale.set(-1, 1, 1);
    mesh.renderOrder = transparent ? 1 : 0;
    tourScene.add(mesh);
    return { mesh, material, texture, assetId };
  }

  function isOnSphere(texture: ThreeModule.Texture): boolean {
    return sphere?.texture === texture || crossfade?.outgoing.texture === texture || crossfade?.incoming.texture === texture;
  }

  function leaveSphere(texture: ThreeModule.Texture): void {
    if (texture.userData[RELEASE_WHEN_HIDDEN] && !isOnSphere(texture)) disposeTexture(texture);
  }

  function removeSphere(target: PanoramaSphere): void {
    tourScene.remove(target.mesh);
    target.material.dispose();
    leaveSphere(target.texture);
  }

  function setSphereTexture(target: PanoramaSphere, texture: ThreeModule.Texture, assetId: string): void {
    const previous = target.texture;
    target.material.uniforms.map.value = texture;
    target.texture = texture;
    target.assetId = assetId;
    if (previous !== texture) leaveSphere(previous);
  }

  function showPanoramaTexture(texture: ThreeModule.Texture, assetId: string): void {
    if (crossfade && sphere === crossfade.incoming) {
      setSphereTexture(crossfade.incoming, texture, assetId);
      return;
    }
    if (pendingCrossfadeMs > 0 && sphere) {
      const incoming = makeSphere(texture, assetId, true);
      crossfade = { outgoing: sphere, incoming, startedAt: options.now(), durationMs: pendingCrossfadeMs };
      pendingCrossfadeMs = 0;
      sphere = incoming;
      return;
    }
    pendingCrossfadeMs = 0;
    const old = sphere;
    sphere = makeSphere(texture, assetId, false);
    if (old) removeSphere(old);
  }

  function stepCrossfade(now: number): boolean {
    if (!crossfade) return false;
    const t = Math.min(1, (now - crossfade.startedAt) / crossfade.durationMs);
    const { incoming, outgoing } = crossfade;
    incoming.material.uniforms.opacity.value = t * t * (3 - 2 * t);
    if (t >= 1) {
      incoming.material.uniforms.opacity.value = 1;
      incoming.material.transparent = false;
      incoming.material.depthWrite = true;
      incoming.material.needsUpdate = true;
      incoming.mesh.renderOrder = 0;
      crossfade = null;
      removeSphere(outgoing);
    }
    return true;
  }

  function cameraDirection(): [number, number, number] {
    return sphericalPosition(view.yaw, view.pitch, 1);
  }

  function updateCamera(): void {
    view.pitch = clamp(view.pitch, VIEW_LIMITS.pitch.min, VIEW_LIMITS.pitch.max);
    const width = stage.clientWidth;
    const height = stage.clientHeight;
    camera.fov = view.fov;
    camera.aspect = width / Math.max(1, height);
    camera.position.set(0, 0, 0.1);
    const [x, y, z] = cameraDirection();
    camera.lookAt(x * 0.1, y * 0.1, 0.1 + z * 0.1);
    camera.updateProjectionMatrix();
    // The hotspot layout and the pointer's rays read the camera in frames that draw nothing.
    camera.updateMatrixWorld();
    // A style write makes the browser recompute the overlay's styles: only when the value changes.
    const zoomScale = String(clamp((width / 1440) * (75 / view.fov), 0.55, 1.85));
    if (zoomScale !== zoomScaleShown) {
      overlay.style.setProperty("--hotspot-zoom-scale", zoomScale);
      zoomScaleShown = zoomScale;
    }
  }

  function resizeRenderer(): boolean {
    const ratio = Math.min(window.devicePixelRatio || 1, 1.5);
    const width = Math.max(1, Math.floor(stage.clientWidth));
    const height = Math.max(1, Math.floor(stage.clientHeight));
    if (ratio !== drawnRatio) {
      renderer.setPixelRatio(ratio);
      drawnRatio = ratio;
      drawnWidth = 0;
    }
    if (width === drawnWidth && height === drawnHeight) return false;
    renderer.setSize(width, height, false);
    drawnWidth = width;
    drawnHeight = height;
    updateCamera();
    return true;
  }

  function uploadTexture(texture: ThreeModule.Texture): void {
    renderer.initTexture(texture);
    const image = texture.image as { width?: number; height?: number; close?: () => void } | null;
    if (!image || (typeof HTMLVideoElement !== "undefined" && image instanceof HTMLVideoElement)) return;
    // The GPU has its copy: the decoded one goes now, not when collected. Its size stays known for the
    // cache's byte count (and three.js never reads a texture's picture again unless told to upload it).
    if (typeof ImageBitmap !== "undefined" && image instanceof ImageBitmap) image.close();
    texture.image = { width: image.width ?? 0, height: image.height ?? 0 };
  }

  function disposeTexture(texture: ThreeModule.Texture): void {
    // A picture still going up in strips gets its decoded copy back, closed below.
    strips.cancel(texture);
    texture.dispose();
    // Decoded pictures held as image bitmaps are freed at once rather than when collected.
    const image = texture.image as { close?: () => void } | null;
    if (image && typeof ImageBitmap !== "undefined" && image instanceof ImageBitmap) image.close();
  }

  function releaseTexture(texture: ThreeModule.Texture): void {
    if (isOnSphere(texture)) texture.userData[RELEASE_WHEN_HIDDEN] = true;
    else disposeTexture(texture);
  }

  function displayedAssetIds(): string[] {
    const ids: string[] = [];
    if (sphere) ids.push(sphere.assetId);
    if (crossfade) ids.push(crossfade.outgoing.assetId, crossfade.incoming.assetId);
    return ids;
  }

  return {
    THREE,
    renderer,
    tourScene,
    camera,
    raycaster,
    maxTextureSize: () => renderer.capabilities.maxTextureSize,
    updateCamera,
    resizeRenderer,
    cameraDirection,
    showPanoramaTexture,
    setPendingCrossfade: (ms: number) => {
      pendingCrossfadeMs = ms > 0 ? ms : 0;
    },
    stepCrossfade,
    displayedAssetIds,
    panoramaTexture: () => sphere?.texture ?? null,
    releaseTexture,
    preparePanoramaTexture: (texture) => preparePanoramaTexture(THREE, texture),
    prepareSphereShader,
    uploadTexture,
    canUploadInStrips: strips.available,
    uploadInStrips: strips.upload,
    isUploadingInStrips: strips.isUploading,
    stepUploads: strips.step,
    render: () => renderer.render(tourScene, camera),
  };
}

// Canvas textures and the flat meshes that show them.
import type * as ThreeModule from "three";

type Three = typeof ThreeModule;
type PlaneMesh = ThreeModule.Mesh<ThreeModule.PlaneGeometry, ThreeModule.MeshBasicMaterial>;

export interface CanvasTextureOptions {
  /** Mipmaps with trilinear filtering (default): pictures seen much smaller than drawn keep thin strokes. */
  mipmaps?: boolean;
}

/** A texture of a canvas, in sRGB. */
export function canvasTexture(THREE: Three, canvas: HTMLCanvasElement, options: CanvasTextureOptions = {}): ThreeModule.CanvasTexture {
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  const mipmaps = options.mipmaps !== false;
  texture.generateMipmaps = mipmaps;
  texture.minFilter = mipmaps ? THREE.LinearMipmapLinearFilter : THREE.LinearFilter;
  texture.magFilter = THREE.LinearFilter;
  texture.needsUpdate = true;
  return texture;
}

/** Height over width of a canvas (1 for an empty one). */
export function aspectOf(canvas: { width: number; height: number } | null | undefined): number {
  if (!canvas || !(canvas.width > 0) || !(canvas.height > 0)) return 1;
  return canvas.height / canvas.width;
}

export interface OverlayMaterialOptions {
  map?: ThreeModule.Texture | null;
  color?: number | string;
  opacity?: number;
  doubleSided?: boolean;
}

/**
 * The material of the VR interface's flat pieces: unlit, transparent, drawn over the room (no depth test,
 * no depth write), so its place in the frame is set by the render order alone.
 */
export function overlayMaterial(THREE: Three, options: OverlayMaterialOptions = {}): ThreeModule.MeshBasicMaterial {
  return new THREE.MeshBasicMaterial({
    map: options.map ?? null,
    color: options.color ?? 0xffffff,
    transparent: true,
    opacity: options.opacity ?? 1,
    depthTest: false,
    depthWrite: false,
    side: options.doubleSided ? THREE.DoubleSide : THREE.FrontSide,
  });
}

/** A plane `width` wide whose height follows the picture's aspect. */
export function planeForCanvas(
  THREE: Three,
  canvas: { width: number; height: number },
  width: number,
  material: ThreeModule.MeshBasicMaterial,
  renderOrder: number,
): PlaneMesh {
  const mesh = new THREE.Mesh(new THREE.PlaneGeometry(width, width * aspectOf(canvas)), material);
  mesh.renderOrder = renderOrder;
  return mesh;
}

/** Frees a mesh's geometry, material and picture (shared ones are the caller's to keep). */
export function disposeMesh(mesh: ThreeModule.Object3D | null | undefined, keep: ReadonlySet<unknown> = new Set()): void {
  if (!mesh) return;
  mesh.removeFromParent();
  mesh.traverse((node) => {
    const withParts = node as ThreeModule.Object3D & { geometry?: ThreeModule.BufferGeometry; material?: ThreeModule.Material | ThreeModule.Material[] };
    if (withParts.geometry && !keep.has(withParts.geometry)) withParts.geometry.dispose();
    const materials = Array.isArray(withParts.material) ? withParts.material : withParts.material ? [withParts.material] : [];
    for (const material of materials) {
      const map = (material as ThreeModule.MeshBasicMaterial).map;
      if (map && !keep.has(map)) map.dispose();
      if (!keep.has(material)) material.dispose();
    }
  });
}

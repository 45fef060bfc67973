// The markers' pictures in the 3D scene: one mesh of quads over the panorama, drawn after it.
import { memo, useEffect, useMemo, useRef } from "react";
import { useFrame, useThree } from "@react-three/fiber";
import type { Mesh, PerspectiveCamera } from "three";
import type { AnchorEntry } from "../anchors";
import { planeUnitsPerPixel, SCALE_FACTOR } from "../anchorMaths";
import { markerMaterial } from "./markerMaterial";
import { MarkerPictures } from "./markerPictures";

// Pulses are drawn at this many frames a second while the view is otherwise still.
const PULSE_FRAME_MS = 33;

export const MarkerLayer = memo(function MarkerLayer({
  anchors,
  register,
}: {
  anchors: () => ReadonlyMap<string, AnchorEntry>;
  /** Hands the pictures to the view, which tells them what changed. */
  register: (pictures: MarkerPictures | null) => void;
}) {
  const { gl, invalidate, get, camera } = useThree();
  const pictures = useMemo(() => new MarkerPictures(anchors, Math.min(3, Math.max(1, gl.getPixelRatio()) * 1.5), gl.capabilities.maxTextureSize), [gl, anchors]);
  const material = useMemo(() => markerMaterial(pictures.texture), [pictures]);
  const mesh = useRef<Mesh>(null);
  const pulse = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    pictures.onNewAtlas = (texture) => {
      material.uniforms.atlas.value = texture;
    };
    pictures.markAllDirty();
    register(pictures);
    invalidate();
    return () => {
      register(null);
      if (pulse.current) clearTimeout(pulse.current);
      pictures.dispose();
      material.dispose();
    };
  }, [pictures, material, register, invalidate]);

  useFrame(() => {
    if (pictures.pending) pictures.update(gl, invalidate);
    if (mesh.current && mesh.current.geometry !== pictures.geometry) mesh.current.geometry = pictures.geometry;
    const { size } = get();
    const fov = Math.max(1, Math.min(179, (camera as PerspectiveCamera).fov));
    const uniforms = material.uniforms;
    uniforms.viewport.value.set(size.width, size.height);
    uniforms.spriteScale.value = SCALE_FACTOR / (2 * Math.tan((fov * Math.PI) / 360));
    uniforms.unit.value = planeUnitsPerPixel(size.height);
    uniforms.time.value = (performance.now() / 1000) % 3600;
    if (pictures.animated && !pulse.current)
      pulse.current = setTimeout(() => {
        pulse.current = null;
        invalidate();
      }, PULSE_FRAME_MS);
  });

  return <mesh ref={mesh} geometry={pictures.geometry} material={material} frustumCulled={false} renderOrder={10} />;
});

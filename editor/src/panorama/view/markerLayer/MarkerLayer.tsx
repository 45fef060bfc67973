// The markers' pictures in the 3D scene: one mesh of quads over the panorama, drawn after it. This
// layer also draws the view's frames: a frame that only moves pulses redraws just the part of the
// view where they are (the rest of the picture is kept), so a still view with pulsing markers costs
// little to keep drawing.
import { memo, useEffect, useMemo, useRef } from "react";
import { useFrame, useThree } from "@react-three/fiber";
import type { Mesh, PerspectiveCamera } from "three";
import type { AnchorEntry } from "../anchors";
import { planeUnitsPerPixel, SCALE_FACTOR } from "../anchorMaths";
import { markerMaterial } from "./markerMaterial";
import { MarkerPictures } from "./markerPictures";
import { pulseArea } from "./pulseArea";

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
  const { gl, invalidate } = useThree();
  const pictures = useMemo(() => new MarkerPictures(anchors, Math.min(3, Math.max(1, gl.getPixelRatio()) * 1.5), gl.capabilities.maxTextureSize), [gl, anchors]);
  const material = useMemo(() => markerMaterial(pictures.texture), [pictures]);
  const mesh = useRef<Mesh>(null);
  const pulse = useRef<{ timer: ReturnType<typeof setTimeout> | null; due: boolean }>({ timer: null, due: false });
  // The camera and size the last frame was drawn with.
  const drawnWith = useRef<number[]>([]);
  useEffect(() => {
    pictures.onNewAtlas = (texture) => {
      material.uniforms.atlas.value = texture;
    };
    pictures.markAllDirty();
    register(pictures);
    invalidate();
    const timers = pulse.current;
    return () => {
      register(null);
      if (timers.timer) clearTimeout(timers.timer);
      pictures.dispose();
      material.dispose();
    };
  }, [pictures, material, register, invalidate]);

  // After every other frame callback (priority 1): this one draws the frame.
  useFrame((state) => {
    const repainted = pictures.pending;
    if (repainted) pictures.update(gl, invalidate);
    if (mesh.current && mesh.current.geometry !== pictures.geometry) mesh.current.geometry = pictures.geometry;
    const { size, scene } = state;
    const camera = state.camera as PerspectiveCamera;
    camera.updateMatrixWorld();
    const fov = Math.max(1, Math.min(179, camera.fov));
    const uniforms = material.uniforms;
    uniforms.viewport.value.set(size.width, size.height);
    uniforms.spriteScale.value = SCALE_FACTOR / (2 * Math.tan((fov * Math.PI) / 360));
    uniforms.unit.value = planeUnitsPerPixel(size.height);
    uniforms.time.value = (performance.now() / 1000) % 3600;

    const view = [...camera.matrixWorld.elements, ...camera.projectionMatrix.elements, size.width, size.height];
    const still = view.length === drawnWith.current.length && view.every((value, i) => value === drawnWith.current[i]);
    drawnWith.current = view;
    // Only the pulse timer asked for this frame (no other change is waiting to be drawn).
    const pulseOnly = pulse.current.due && state.internal.frames <= 1 && still && !repainted;
    pulse.current.due = false;
    // Where the pulses are, worked out only when a pulse frame is to be drawn or asked for.
    const area = pictures.animated.length && (pulseOnly || !pulse.current.timer)
      ? pulseArea(pictures.animated, { view: camera.matrixWorldInverse.elements, projection: camera.projectionMatrix.elements, fov: camera.fov, width: size.width, height: size.height })
      : null;
    if (!pulseOnly) gl.render(scene, camera);
    else if (area) {
      gl.setScissor(area.x, size.height - area.y - area.height, area.width, area.height);
      gl.setScissorTest(true);
      gl.render(scene, camera);
      gl.setScissorTest(false);
    }
    // Pulses in sight keep the frames coming.
    if (area && !pulse.current.timer)
      pulse.current.timer = setTimeout(() => {
        pulse.current.timer = null;
        pulse.current.due = true;
        invalidate();
      }, PULSE_FRAME_MS);
  }, 1);

  return <mesh ref={mesh} geometry={pictures.geometry} material={material} frustumCulled={false} renderOrder={10} />;
});

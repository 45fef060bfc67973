// The shader that draws the markers' pictures: one quad per picture, placed each frame on the GPU
// from its anchor and its corner offsets (see quadMaths.ts for the same maths on the CPU), with the
// pulses' opacity and scale worked out from the time.
import { DoubleSide, NormalBlending, ShaderMaterial, Vector2, type Texture } from "three";

/** Animation kinds, as the shader reads them. */
export const ANIMATION = { none: 0, glow: 1, ripple: 2, chevron: 3 } as const;

const vertexShader = /* glsl */ `
attribute vec2 offset;
attribute float mode;
attribute vec3 right;
attribute vec3 down;
attribute vec4 animation;
attribute vec2 origin;
uniform vec2 viewport;
uniform float spriteScale;
uniform float unit;
uniform float time;
varying vec2 vUv;
varying float vAlpha;

float easeInOut(float t) { return t * t * (3.0 - 2.0 * t); }
float easeOut(float t) { return 1.0 - (1.0 - t) * (1.0 - t); }

void main() {
  vUv = uv;
  vAlpha = 1.0;
  vec2 at = offset;
  if (animation.x > 0.5) {
    float p = fract((time - animation.z) / animation.y);
    if (animation.x < 1.5) {
      // A glow: fades in to half way, then out.
      vAlpha = p < 0.5 ? easeInOut(p * 2.0) : 1.0 - easeInOut(p * 2.0 - 1.0);
    } else if (animation.x < 2.5) {
      // A ripple: grows from its own size as it fades.
      float e = easeOut(p);
      vAlpha = 0.55 * (1.0 - e);
      at = origin + (offset - origin) * mix(1.0, animation.w, e);
    } else {
      // A chevron: brightens, holds, dims.
      float k = p < 0.35 ? easeInOut(p / 0.35) : (p < 0.65 ? 1.0 : 1.0 - easeInOut((p - 0.65) / 0.35));
      vAlpha = mix(0.4, 1.0, k);
    }
  }
  if (mode > 1.5) {
    // Laid on a plane in the scene.
    vec3 world = position + (right * at.x + down * at.y) * unit;
    gl_Position = projectionMatrix * modelViewMatrix * vec4(world, 1.0);
    return;
  }
  vec4 inView = modelViewMatrix * vec4(position, 1.0);
  if (inView.z > -0.02) {
    // Behind the camera: outside the clip volume.
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    return;
  }
  vec4 clip = projectionMatrix * inView;
  float scale = mode < 0.5 ? spriteScale / length(inView.xyz) : 1.0;
  clip.xy += vec2(at.x, -at.y) * scale * 2.0 / viewport * clip.w;
  gl_Position = clip;
}
`;

const fragmentShader = /* glsl */ `
uniform sampler2D atlas;
varying vec2 vUv;
varying float vAlpha;
void main() {
  // The atlas holds premultiplied colours.
  gl_FragColor = texture2D(atlas, vUv) * vAlpha;
}
`;

export function markerMaterial(atlas: Texture): ShaderMaterial {
  return new ShaderMaterial({
    vertexShader,
    fragmentShader,
    uniforms: {
      atlas: { value: atlas },
      viewport: { value: new Vector2(1, 1) },
      spriteScale: { value: 1 },
      unit: { value: 1 },
      time: { value: 0 },
    },
    transparent: true,
    premultipliedAlpha: true,
    blending: NormalBlending,
    depthTest: false,
    depthWrite: false,
    // Quads are wound as the screen reads them (y down); planes may be seen from behind.
    side: DoubleSide,
  });
}

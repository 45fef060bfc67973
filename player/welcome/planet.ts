// The little planet as one full-screen pass: a 2 x 2 quad under an orthographic camera whose fragment
// shader maps each screen point to a direction on the panorama (planetMath.ts is its twin in TypeScript).
import type * as ThreeModule from "three";
import type { Three } from "../core";
import { planetBasis, type PlanetFrame } from "./planetMath";

const VERTEX_SHADER = `
varying vec2 vScreen;
void main() {
  vScreen = position.xy;
  gl_Position = vec4(position.xy, 0.0, 1.0);
}`;

// The picture is read in one of two ways: the panorama sphere's pictures hold their sRGB values and
// are read as they are (decodeSrgb), a custom globe's picture is decoded by the GPU. Either way the
// colour is linear before the renderer's output conversion, so the planet shows what the sphere shows.
const FRAGMENT_SHADER = `
uniform sampler2D map;
uniform float aspect;
uniform float scale;
uniform float projection;
uniform vec3 forward;
uniform vec3 right;
uniform vec3 up;
uniform bool decodeSrgb;
uniform bool flipV;
varying vec2 vScreen;
const float PI = 3.141592653589793;
vec3 srgbToLinear(vec3 c) {
  return mix(pow(c * 0.9478672986 + vec3(0.0521327014), vec3(2.4)), c * 0.0773993808, vec3(lessThanEqual(c, vec3(0.04045))));
}
void main() {
  vec2 p = vec2(vScreen.x * aspect, vScreen.y) * scale;
  float r = length(p);
  float k = r / (projection + 1.0);
  float t = atan(k) + asin(clamp(k * projection / sqrt(1.0 + k * k), -1.0, 1.0));
  vec2 dir = r > 0.00001 ? p / r : vec2(0.0);
  vec3 world = normalize(right * sin(t) * dir.x + up * sin(t) * dir.y + forward * cos(t));
  float u = fract(atan(world.z, world.x) / (2.0 * PI) + 1.0);
  float v = 1.0 - acos(clamp(world.y, -1.0, 1.0)) / PI;
  if (flipV) v = 1.0 - v;
  vec3 colour = texture2D(map, vec2(u, v)).rgb;
  if (decodeSrgb) colour = srgbToLinear(colour);
  gl_FragColor = vec4(colour, 1.0);
  #include <colorspace_fragment>
}`;

export interface PlanetPass {
  draw(texture: ThreeModule.Texture, frame: PlanetFrame, aspect: number): void;
  dispose(): void;
}

/** Whether a texture's texels come back sRGB-encoded (uploaded as plain RGBA, as the sphere's are). */
export function readsEncoded(THREE: Three, texture: ThreeModule.Texture): boolean {
  const srgb = texture.colorSpace === THREE.SRGBColorSpace;
  return srgb && (texture as ThreeModule.Texture & { isVideoTexture?: boolean }).isVideoTexture === true;
}

export function createPlanetPass(THREE: Three, renderer: ThreeModule.WebGLRenderer): PlanetPass {
  const material = new THREE.ShaderMaterial({
    uniforms: {
      map: { value: null },
      aspect: { value: 1 },
      scale: { value: 1 },
      projection: { value: 1 },
      forward: { value: new THREE.Vector3() },
      right: { value: new THREE.Vector3() },
      up: { value: new THREE.Vector3() },
      decodeSrgb: { value: false },
      flipV: { value: false },
    },
    vertexShader: VERTEX_SHADER,
    fragmentShader: FRAGMENT_SHADER,
    depthTest: false,
    depthWrite: false,
  });
  const geometry = new THREE.PlaneGeometry(2, 2);
  const quad = new THREE.Mesh(geometry, material);
  quad.frustumCulled = false;
  const scene = new THREE.Scene();
  scene.add(quad);
  const camera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0, 1);

  return {
    draw(texture, frame, aspect) {
      const { forward, right, up } = planetBasis(frame.yaw, frame.pitch);
      const u = material.uniforms;
      u.map.value = texture;
      u.aspect.value = aspect;
      u.scale.value = frame.scale;
      u.projection.value = frame.projection;
      (u.forward.value as ThreeModule.Vector3).set(...forward);
      (u.right.value as ThreeModule.Vector3).set(...right);
      (u.up.value as ThreeModule.Vector3).set(...up);
      u.decodeSrgb.value = readsEncoded(THREE, texture);
      // Row 0 of a picture uploaded without a flip is the top of the panorama.
      u.flipV.value = texture.flipY === false;
      renderer.render(scene, camera);
    },
    dispose() {
      geometry.dispose();
      material.dispose();
    },
  };
}

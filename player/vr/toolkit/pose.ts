// Where the head looks and where things float in front of it. Angles are degrees, as in the tour
// document: yaw 0 looks along -z and grows to the right, pitch grows upwards.
import type * as ThreeModule from "three";
import { sphericalPosition } from "../../core/utils";

type Three = typeof ThreeModule;
const DEG = Math.PI / 180;

/** The yaw and pitch of a direction vector. */
export function yawPitchOfVector(x: number, y: number, z: number): { yaw: number; pitch: number } {
  const length = Math.hypot(x, y, z) || 1;
  return { yaw: Math.atan2(x, -z) / DEG, pitch: Math.asin(Math.max(-1, Math.min(1, y / length))) / DEG };
}

/** Scratch vectors per three.js module, so per-frame pose work allocates nothing. */
const scratch = new WeakMap<object, { a: ThreeModule.Vector3; b: ThreeModule.Vector3; q: ThreeModule.Quaternion }>();
function scratchFor(THREE: Three) {
  let made = scratch.get(THREE);
  if (!made) {
    made = { a: new THREE.Vector3(), b: new THREE.Vector3(), q: new THREE.Quaternion() };
    scratch.set(THREE, made);
  }
  return made;
}

export interface HeadPose {
  /** The camera's world position. */
  x: number;
  y: number;
  z: number;
  /** Its forward direction (unit). */
  fx: number;
  fy: number;
  fz: number;
  yaw: number;
  pitch: number;
}

/** The head's pose from the camera (in a headset three.js keeps the camera on the eyes' pose). */
export function headPose(THREE: Three, camera: ThreeModule.Camera, into?: HeadPose): HeadPose {
  const { a, b } = scratchFor(THREE);
  camera.updateMatrixWorld();
  camera.getWorldPosition(a);
  camera.getWorldDirection(b);
  const angles = yawPitchOfVector(b.x, b.y, b.z);
  const pose = into ?? ({} as HeadPose);
  pose.x = a.x;
  pose.y = a.y;
  pose.z = a.z;
  pose.fx = b.x;
  pose.fy = b.y;
  pose.fz = b.z;
  pose.yaw = angles.yaw;
  pose.pitch = angles.pitch;
  return pose;
}

/** Puts the object `distance` from the head in the direction (yaw, pitch) and turns it to face the head. */
export function placeFacingHead(object: ThreeModule.Object3D, head: HeadPose, distance: number, yaw: number, pitch: number): void {
  const [dx, dy, dz] = sphericalPosition(yaw, pitch, distance);
  object.position.set(head.x + dx, head.y + dy, head.z + dz);
  object.lookAt(head.x, head.y, head.z);
}

/** Angle in radians between the head's forward direction and the direction (yaw, pitch). */
export function angleFromGaze(head: HeadPose, yaw: number, pitch: number): number {
  const [x, y, z] = sphericalPosition(yaw, pitch, 1);
  const dot = head.fx * x + head.fy * y + head.fz * z;
  return Math.acos(Math.max(-1, Math.min(1, dot)));
}

/**
 * Aims the ray caster along an object's −Z axis from its world position (a controller's or a transient
 * pointer's target ray).
 */
export function aimAlongMinusZ(THREE: Three, raycaster: ThreeModule.Raycaster, object: ThreeModule.Object3D): void {
  const { a, b, q } = scratchFor(THREE);
  object.updateMatrixWorld();
  object.getWorldPosition(a);
  object.getWorldQuaternion(q);
  b.set(0, 0, -1).applyQuaternion(q);
  raycaster.set(a, b);
}

/** Aims the ray caster from the camera through a point of the view given in −1..1 on both axes. */
export function aimThroughView(raycaster: ThreeModule.Raycaster, camera: ThreeModule.Camera, x: number, y: number): void {
  camera.updateMatrixWorld();
  raycaster.setFromCamera({ x, y } as ThreeModule.Vector2, camera);
}

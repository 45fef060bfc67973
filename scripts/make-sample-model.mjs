#!/usr/bin/env node
// Builds the sample tour's 3D model: a layered flat-screen television made of boxes, as a glTF 2.0
// binary (.glb). Each layer is one group node whose parts (and the group itself) carry the node
// extras `label` and `layerIndex` that drive the exploded view. The layers stack along z in
// layerIndex order (front glass at -z), so exploding pulls them apart without crossing.
//
// Run `node scripts/make-sample-model.mjs` to rewrite model/sampleModel.generated.ts. The output
// is deterministic, so the committed module can be checked against a fresh build.
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const FLOAT = 5126;
const UNSIGNED_SHORT = 5123;
const ARRAY_BUFFER = 34962;
const ELEMENT_ARRAY_BUFFER = 34963;

const MATERIALS = {
  glass: { baseColorFactor: [0.75, 0.85, 0.95, 0.35], metallicFactor: 0, roughnessFactor: 0.05, blend: true },
  lcd: { baseColorFactor: [0.05, 0.06, 0.08, 1], metallicFactor: 0.1, roughnessFactor: 0.3 },
  driver: { baseColorFactor: [0.85, 0.55, 0.15, 1], metallicFactor: 0.2, roughnessFactor: 0.5 },
  quantumDot: { baseColorFactor: [0.35, 0.9, 0.55, 0.55], metallicFactor: 0, roughnessFactor: 0.2, blend: true },
  lightGuide: { baseColorFactor: [0.8, 0.92, 1, 0.6], metallicFactor: 0, roughnessFactor: 0.1, blend: true },
  reflector: { baseColorFactor: [0.95, 0.95, 0.95, 1], metallicFactor: 0, roughnessFactor: 0.6 },
  ledStrip: { baseColorFactor: [0.9, 0.9, 0.88, 1], metallicFactor: 0.1, roughnessFactor: 0.5 },
  led: { baseColorFactor: [1, 1, 1, 1], metallicFactor: 0, roughnessFactor: 0.3, emissiveFactor: [0.85, 0.9, 1] },
  pcb: { baseColorFactor: [0.08, 0.4, 0.2, 1], metallicFactor: 0.1, roughnessFactor: 0.6 },
  chip: { baseColorFactor: [0.1, 0.1, 0.12, 1], metallicFactor: 0.2, roughnessFactor: 0.4 },
  capacitor: { baseColorFactor: [0.15, 0.25, 0.6, 1], metallicFactor: 0.4, roughnessFactor: 0.4 },
  frame: { baseColorFactor: [0.62, 0.64, 0.67, 1], metallicFactor: 0.9, roughnessFactor: 0.35 },
  cover: { baseColorFactor: [0.12, 0.12, 0.13, 1], metallicFactor: 0.05, roughnessFactor: 0.7 },
};

/** The layers from front to back: [label, layerIndex, z of the group, parts]. */
function layers() {
  const ledBacklight = [{ name: "Reflector Sheet", size: [1.18, 0.68, 0.002], at: [0, 0, 0.002], material: "reflector" }];
  const stripRows = [-0.25, -0.15, -0.05, 0.05, 0.15, 0.25];
  stripRows.forEach((y, row) => {
    ledBacklight.push({ name: `LED Strip ${row + 1}`, size: [1.12, 0.02, 0.002], at: [0, y, 0], material: "ledStrip" });
    for (let i = 0; i < 8; i += 1) {
      const x = -0.49 + i * 0.14;
      ledBacklight.push({ name: `LED ${row + 1}-${i + 1}`, size: [0.012, 0.012, 0.004], at: [x, y, -0.003], material: "led" });
    }
  });

  const lcd = [{ name: "LCD Cell", size: [1.18, 0.68, 0.006], at: [0, 0, 0], material: "lcd" }];
  for (let i = 0; i < 6; i += 1) {
    lcd.push({ name: `Source Driver ${i + 1}`, size: [0.06, 0.03, 0.002], at: [-0.45 + i * 0.18, 0.355, 0.004], material: "driver" });
  }

  const boards = [
    { name: "Power Board", size: [0.3, 0.22, 0.003], at: [-0.3, -0.08, 0], material: "pcb" },
    { name: "Main Board", size: [0.26, 0.18, 0.003], at: [0.28, -0.1, 0], material: "pcb" },
    { name: "T-Con Board", size: [0.36, 0.08, 0.003], at: [0, 0.22, 0], material: "pcb" },
    { name: "System on Chip", size: [0.04, 0.04, 0.004], at: [0.26, -0.08, 0.0035], material: "chip" },
    { name: "Memory Chip", size: [0.03, 0.02, 0.003], at: [0.33, -0.08, 0.003], material: "chip" },
    { name: "Timing Controller", size: [0.035, 0.035, 0.003], at: [0, 0.22, 0.003], material: "chip" },
    { name: "Power Controller", size: [0.03, 0.03, 0.003], at: [-0.36, -0.02, 0.003], material: "chip" },
  ];
  for (let i = 0; i < 5; i += 1) {
    boards.push({ name: `Capacitor ${i + 1}`, size: [0.018, 0.018, 0.03], at: [-0.4 + i * 0.045, -0.14, 0.0165], material: "capacitor" });
  }

  const frame = [
    { name: "Top Rail", size: [1.22, 0.025, 0.02], at: [0, 0.3625, 0], material: "frame" },
    { name: "Bottom Rail", size: [1.22, 0.025, 0.02], at: [0, -0.3625, 0], material: "frame" },
    { name: "Left Rail", size: [0.025, 0.7, 0.02], at: [-0.5975, 0, 0], material: "frame" },
    { name: "Right Rail", size: [0.025, 0.7, 0.02], at: [0.5975, 0, 0], material: "frame" },
    { name: "Left Brace", size: [0.04, 0.62, 0.012], at: [-0.2, 0, 0], material: "frame" },
    { name: "Right Brace", size: [0.04, 0.62, 0.012], at: [0.2, 0, 0], material: "frame" },
  ];

  const cover = [
    { name: "Rear Shell", size: [1.2, 0.7, 0.008], at: [0, 0, 0], material: "cover" },
    { name: "Electronics Housing", size: [0.6, 0.36, 0.02], at: [0, -0.05, 0.014], material: "cover" },
  ];
  for (const [x, y] of [[-0.1, 0.05], [0.1, 0.05], [-0.1, -0.15], [0.1, -0.15]]) {
    cover.push({ name: `Wall Mount Boss ${cover.length - 1}`, size: [0.03, 0.03, 0.01], at: [x, y, 0.029], material: "cover" });
  }

  return [
    ["Front Glass", 0, -0.03, [{ name: "Cover Glass", size: [1.2, 0.7, 0.004], at: [0, 0, 0], material: "glass" }]],
    ["LCD Panel", 1, -0.022, lcd],
    ["Quantum Dot Film", 2, -0.014, [{ name: "QD Enhancement Film", size: [1.18, 0.68, 0.002], at: [0, 0, 0], material: "quantumDot" }]],
    ["Light Guide Plate", 4, -0.004, [{ name: "Light Guide", size: [1.18, 0.68, 0.008], at: [0, 0, 0], material: "lightGuide" }]],
    ["LED Backlight", 6, 0.01, ledBacklight],
    ["Logic & Power Boards", 7, 0.024, boards],
    ["Chassis Frame", 8, 0.036, frame],
    ["Rear Cover", 9, 0.05, cover],
  ];
}

// The 24 vertices of a box (4 per face, so each face has its own normal) and its 36 indices.
const FACES = [
  { normal: [1, 0, 0], corners: [[1, -1, 1], [1, -1, -1], [1, 1, -1], [1, 1, 1]] },
  { normal: [-1, 0, 0], corners: [[-1, -1, -1], [-1, -1, 1], [-1, 1, 1], [-1, 1, -1]] },
  { normal: [0, 1, 0], corners: [[-1, 1, 1], [1, 1, 1], [1, 1, -1], [-1, 1, -1]] },
  { normal: [0, -1, 0], corners: [[-1, -1, -1], [1, -1, -1], [1, -1, 1], [-1, -1, 1]] },
  { normal: [0, 0, 1], corners: [[-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]] },
  { normal: [0, 0, -1], corners: [[1, -1, -1], [-1, -1, -1], [-1, 1, -1], [1, 1, -1]] },
];

/** Builds the model and returns the .glb bytes. */
export function buildSampleModel() {
  const chunks = [];
  let byteLength = 0;
  const append = (typed) => {
    const offset = byteLength;
    chunks.push(new Uint8Array(typed.buffer, typed.byteOffset, typed.byteLength));
    byteLength += typed.byteLength;
    return offset;
  };

  const gltf = {
    asset: { version: "2.0", generator: "Orbisk Studio sample model script" },
    scene: 0,
    scenes: [{ name: "QLED TV", nodes: [0] }],
    nodes: [{ name: "QLED TV", children: [] }],
    meshes: [],
    materials: [],
    accessors: [],
    bufferViews: [],
    buffers: [],
  };

  // Shared index list and normals: every box uses the same 24-vertex layout.
  const indices = new Uint16Array(36);
  const normals = new Float32Array(72);
  FACES.forEach((face, f) => {
    face.corners.forEach((_, c) => normals.set(face.normal, (f * 4 + c) * 3));
    indices.set([0, 1, 2, 0, 2, 3].map((i) => f * 4 + i), f * 6);
  });

  const positionsByMesh = [];
  const meshKeys = new Map();
  const materialIndex = new Map();
  const meshFor = (size, material) => {
    const key = `${size.join("x")}:${material}`;
    if (meshKeys.has(key)) return meshKeys.get(key);
    if (!materialIndex.has(material)) {
      const m = MATERIALS[material];
      const record = {
        name: material,
        pbrMetallicRoughness: {
          baseColorFactor: m.baseColorFactor,
          metallicFactor: m.metallicFactor,
          roughnessFactor: m.roughnessFactor,
        },
      };
      if (m.emissiveFactor) record.emissiveFactor = m.emissiveFactor;
      if (m.blend) {
        record.alphaMode = "BLEND";
        record.doubleSided = true;
      }
      materialIndex.set(material, gltf.materials.length);
      gltf.materials.push(record);
    }
    const half = size.map((s) => s / 2);
    const positions = new Float32Array(72);
    FACES.forEach((face, f) =>
      face.corners.forEach((corner, c) => positions.set(corner.map((v, axis) => v * half[axis]), (f * 4 + c) * 3)),
    );
    const index = gltf.meshes.length;
    positionsByMesh.push({ positions, half });
    gltf.meshes.push({ name: key, primitives: [{ attributes: {}, indices: 0, material: materialIndex.get(material) }] });
    meshKeys.set(key, index);
    return index;
  };

  const root = gltf.nodes[0];
  for (const [label, layerIndex, z, parts] of layers()) {
    const groupIndex = gltf.nodes.length;
    const group = { name: label, translation: [0, 0, z], children: [], extras: { label, layerIndex } };
    gltf.nodes.push(group);
    root.children.push(groupIndex);
    for (const part of parts) {
      group.children.push(gltf.nodes.length);
      gltf.nodes.push({
        name: part.name,
        mesh: meshFor(part.size, part.material),
        translation: part.at,
        extras: { label, layerIndex },
      });
    }
  }

  // Buffer layout: indices, normals, then one position block per mesh.
  const indexOffset = append(indices);
  append(new Uint16Array(byteLength % 4 === 0 ? 0 : (4 - (byteLength % 4)) / 2));
  const normalOffset = append(normals);
  const positionOffsets = positionsByMesh.map(({ positions }) => append(positions));

  gltf.bufferViews.push({ buffer: 0, byteOffset: indexOffset, byteLength: indices.byteLength, target: ELEMENT_ARRAY_BUFFER });
  gltf.bufferViews.push({
    buffer: 0,
    byteOffset: normalOffset,
    byteLength: byteLength - normalOffset,
    target: ARRAY_BUFFER,
  });
  gltf.accessors.push({ bufferView: 0, componentType: UNSIGNED_SHORT, count: 36, type: "SCALAR" });
  gltf.accessors.push({ bufferView: 1, byteOffset: 0, componentType: FLOAT, count: 24, type: "VEC3" });
  positionsByMesh.forEach(({ half }, meshIndex) => {
    const accessor = gltf.accessors.length;
    gltf.accessors.push({
      bufferView: 1,
      byteOffset: positionOffsets[meshIndex] - normalOffset,
      componentType: FLOAT,
      count: 24,
      type: "VEC3",
      min: half.map((h) => -h),
      max: half,
    });
    gltf.meshes[meshIndex].primitives[0].attributes = { POSITION: accessor, NORMAL: 1 };
  });
  gltf.buffers.push({ byteLength });

  const bin = new Uint8Array(Math.ceil(byteLength / 4) * 4);
  let at = 0;
  for (const chunk of chunks) {
    bin.set(chunk, at);
    at += chunk.byteLength;
  }
  const jsonBytes = new TextEncoder().encode(JSON.stringify(gltf));
  const jsonPadded = new Uint8Array(Math.ceil(jsonBytes.byteLength / 4) * 4).fill(0x20);
  jsonPadded.set(jsonBytes);

  const total = 12 + 8 + jsonPadded.byteLength + 8 + bin.byteLength;
  const glb = new Uint8Array(total);
  const view = new DataView(glb.buffer);
  view.setUint32(0, 0x46546c67, true); // "glTF"
  view.setUint32(4, 2, true);
  view.setUint32(8, total, true);
  view.setUint32(12, jsonPadded.byteLength, true);
  view.setUint32(16, 0x4e4f534a, true); // "JSON"
  glb.set(jsonPadded, 20);
  const binHeader = 20 + jsonPadded.byteLength;
  view.setUint32(binHeader, bin.byteLength, true);
  view.setUint32(binHeader + 4, 0x004e4942, true); // "BIN\0"
  glb.set(bin, binHeader + 8);
  return glb;
}

/** The TypeScript module that carries the model's bytes as base64. */
export function sampleModelModuleText(glb = buildSampleModel()) {
  const base64 = Buffer.from(glb).toString("base64");
  const lines = [];
  for (let i = 0; i < base64.length; i += 120) lines.push(`  "${base64.slice(i, i + 120)}",`);
  return [
    "// Generated by scripts/make-sample-model.mjs; do not edit. Run `node scripts/make-sample-model.mjs` to rebuild.",
    "// The sample tour's layered television model (glTF 2.0 binary), as base64.",
    "export const SAMPLE_MODEL_GLB_BASE64: string = [",
    ...lines,
    '].join("");',
    "",
  ].join("\n");
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const target = join(dirname(fileURLToPath(import.meta.url)), "..", "model", "sampleModel.generated.ts");
  const glb = buildSampleModel();
  writeFileSync(target, sampleModelModuleText(glb));
  console.log(`Wrote ${target} (${glb.byteLength} bytes of glb)`);
}

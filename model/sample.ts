// The built-in sample tour: two example scenes and a layered 3D model. Complete as built, so it is
// never normalised.
import {
  defaultAiBot,
  defaultSiteMap,
  defaultTheme,
  defaultTraining,
  defaultViewer,
  defaultVrHud,
  defaultWelcomePage,
} from "./defaults";
import { SAMPLE_MODEL_GLB_BASE64 } from "./sampleModel.generated";
import type { TourProject } from "./types";

export const SAMPLE_PROJECT_ID = "sample-showcase-tour";
export const SAMPLE_MODEL_DATA_URL = `data:model/gltf-binary;base64,${SAMPLE_MODEL_GLB_BASE64}`;

export function createSampleProject(): TourProject {
  const time = "2026-07-16T00:00:00.000Z";
  return {
    schemaVersion: 1,
    id: SAMPLE_PROJECT_ID,
    name: "Orbisk Studio Showcase",
    createdAt: time,
    updatedAt: time,
    areas: [
      {
        id: "area-example",
        name: "Example Tour",
        description:
          "Two starter scenes showing how navigation hotspots connect one panorama to another - replace these with your own 360 photos.",
      },
    ],
    scenes: [
      {
        id: "scene-lobby",
        name: "Welcome Lobby",
        areaId: "area-example",
        category: "Overview",
        tags: ["Example"],
        description:
          "A starting scene showing text, info, and navigation hotspots. Replace the panorama with your own 360 photo.",
        panoramaAssetId: "asset-panorama-placeholder",
        initialView: { yaw: 0, pitch: 0, fov: 75 },
        hotspots: [
          {
            id: "hotspot-lobby-welcome-text",
            type: "text",
            label: "Welcome Sign",
            position: { yaw: 0, pitch: 10 },
            iconSize: 44,
            labelMode: "hidden",
            text: "Orbisk Studio",
            subtitle: "One platform. Any space.",
            textSize: 56,
            textColor: "#60a5fa",
            textAlign: "center",
          },
          {
            id: "hotspot-lobby-about",
            type: "info",
            label: "About this Tour",
            position: { yaw: -30, pitch: 2 },
            iconSize: 44,
            title: "About this Tour",
            description:
              "This is a starter project with two example scenes. Import your own 360 photos and connect them the same way these are connected.",
          },
          {
            id: "hotspot-lobby-to-plant",
            type: "navigation",
            label: "Next Scene",
            position: { yaw: 45, pitch: -6 },
            iconSize: 44,
            targetSceneId: "scene-plant-floor",
          },
        ],
      },
      {
        id: "scene-plant-floor",
        name: "Production Floor",
        areaId: "area-example",
        category: "Operations",
        tags: ["Example"],
        description: "A second example scene, showing an info hotspot with an attached exploded 3D model.",
        panoramaAssetId: "asset-panorama-placeholder",
        initialView: { yaw: 12, pitch: 0, fov: 75 },
        hotspots: [
          {
            id: "hotspot-plant-to-lobby",
            type: "navigation",
            label: "Back to Welcome Lobby",
            position: { yaw: -55, pitch: -6 },
            iconSize: 44,
            targetSceneId: "scene-lobby",
          },
          {
            id: "hotspot-plant-cnc-station",
            type: "info",
            label: "CNC Machining Station",
            position: { yaw: -10, pitch: 4 },
            iconSize: 44,
            title: "CNC Machining Station",
            description:
              "This station handles precision cutting for metal components. Operators must complete certification before running a shift unsupervised.",
          },
          {
            id: "hotspot-plant-prototype",
            type: "info",
            label: "Current Prototype: Gen 3",
            position: { yaw: 80, pitch: 2 },
            iconSize: 44,
            title: "Current Prototype: Gen 3",
            objectAssetId: "asset-qled-tv-model",
            description:
              "An example of an info hotspot with an attached exploded 3D model. Explode the model below to see how it's built, layer by layer.",
          },
          {
            id: "hotspot-plant-ppe-sign",
            type: "text",
            label: "PPE Signage",
            position: { yaw: 130, pitch: 12 },
            iconSize: 44,
            labelMode: "hidden",
            text: "PPE Required Beyond This Point",
            subtitle: "Hard hat, safety glasses, and steel-toe boots",
            textSize: 56,
            textColor: "#60a5fa",
            textAlign: "center",
          },
        ],
      },
    ],
    assets: [
      {
        id: "asset-panorama-placeholder",
        name: "Generated Panorama Placeholder",
        kind: "panorama",
        relativePath: "images/placeholder.jpg",
      },
      {
        id: "asset-qled-tv-model",
        name: "QLED TV (exploded reference model)",
        kind: "object",
        relativePath: "models/qled-tv-exploded.glb",
        dataUrl: SAMPLE_MODEL_DATA_URL,
      },
    ],
    floorplans: [],
    theme: defaultTheme(),
    welcomePage: {
      ...defaultWelcomePage(),
      enabled: true,
      themeId: "branded",
      title: "Orbisk Studio",
      subtitle: "A minimal starter tour - two example scenes connected by a navigation hotspot.",
      buttonLabel: "Begin the Tour",
    },
    siteMap: defaultSiteMap(),
    training: defaultTraining(),
    aiBot: defaultAiBot(),
    vrHud: defaultVrHud(),
    viewer: defaultViewer(),
    settings: { startSceneId: "scene-lobby" },
  };
}

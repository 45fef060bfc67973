// The checks that must pass before preview, export and publishing. One message per failed check,
// in the order of the checks; an empty list means the project is valid. Never throws: a partial
// document gives messages, not a crash.
import { isRecord } from "./normalize";

type Rec = Record<string, unknown>;

function records(value: unknown): Rec[] {
  return Array.isArray(value) ? value.filter(isRecord) : [];
}

function recordOf(value: unknown): Rec {
  return isRecord(value) ? value : {};
}

function isSet(value: unknown): boolean {
  return value !== undefined && value !== null && value !== "";
}

/** Inclusive range check; anything that is not a finite number is out of range. */
function outside(value: unknown, min: number, max: number): boolean {
  return !(typeof value === "number" && Number.isFinite(value) && value >= min && value <= max);
}

function blank(value: unknown): boolean {
  return typeof value !== "string" || value.trim() === "";
}

function quoted(value: unknown): string {
  return `"${typeof value === "string" ? value : value === undefined || value === null ? "" : String(value)}"`;
}

const LABEL_MODES = new Set(["hidden", "hover", "always", "tag"]);
const TEXT_ALIGNMENTS = new Set(["left", "center", "right"]);
const MEDIA_TYPES = new Set(["image", "video", "audio", "document"]);

export function validateProject(doc: unknown): string[] {
  const project = recordOf(doc);
  const messages: string[] = [];
  const areaIds = new Set(records(project.areas).map((a) => a.id));
  const scenes = records(project.scenes);
  const sceneIds = new Set(scenes.map((s) => s.id));
  const assetIds = new Set(records(project.assets).map((a) => a.id));

  const settings = recordOf(project.settings);
  if (isSet(settings.startSceneId) && !sceneIds.has(settings.startSceneId)) {
    messages.push("The configured start scene does not exist.");
  }
  const aiBot = recordOf(project.aiBot);
  if (aiBot.enabled === true && blank(aiBot.apiKey)) {
    messages.push("AI Voice Assistant is enabled but no API key is set.");
  }
  const welcome = recordOf(project.welcomePage);
  if (isSet(welcome.logoAssetId) && welcome.logoAssetId !== "none" && !assetIds.has(welcome.logoAssetId)) {
    messages.push("The welcome page logo references a missing asset.");
  }
  if (isSet(welcome.backgroundAssetId) && !assetIds.has(welcome.backgroundAssetId)) {
    messages.push("The welcome page background references a missing asset.");
  }

  for (const scene of scenes) {
    const n = quoted(scene.name);
    if (isSet(scene.areaId) && areaIds.size > 0 && !areaIds.has(scene.areaId)) {
      messages.push(`Scene ${n} references a missing area.`);
    }
    if (isSet(scene.thumbnailAssetId) && !assetIds.has(scene.thumbnailAssetId)) {
      messages.push(`Scene ${n} references a missing thumbnail asset.`);
    }
    if (!assetIds.has(scene.panoramaAssetId)) {
      messages.push(`Scene ${n} references a missing panorama asset.`);
    }

    const hotspots = records(scene.hotspots);
    for (const hotspot of hotspots) {
      const l = quoted(hotspot.label);
      const position = recordOf(hotspot.position);
      const type = hotspot.type;
      if (outside(position.yaw, -180, 180)) messages.push(`Hotspot ${l} has yaw outside -180 to 180.`);
      if (outside(position.pitch, -90, 90)) messages.push(`Hotspot ${l} has pitch outside -90 to 90.`);
      if (hotspot.iconSize !== undefined && outside(hotspot.iconSize, 24, 72)) {
        messages.push(`Hotspot ${l} has icon size outside 24 to 72.`);
      }
      if (hotspot.labelMode !== undefined && !LABEL_MODES.has(hotspot.labelMode as string)) {
        messages.push(`Hotspot ${l} has an invalid label display mode.`);
      }
      if (type === "info" && isSet(hotspot.objectAssetId) && !assetIds.has(hotspot.objectAssetId)) {
        messages.push(`Info hotspot ${l} references a missing 3D object asset.`);
      }
      if (type === "navigation" && !sceneIds.has(hotspot.targetSceneId)) {
        messages.push(`Navigation hotspot ${l} points to a missing scene.`);
      }
      if (type === "text") {
        if (blank(hotspot.text)) messages.push(`Wall text hotspot ${l} needs text content.`);
        if (hotspot.textSize !== undefined && outside(hotspot.textSize, 24, 96)) {
          messages.push(`Wall text hotspot ${l} has text size outside 24 to 96.`);
        }
        if (hotspot.textAlign !== undefined && !TEXT_ALIGNMENTS.has(hotspot.textAlign as string)) {
          messages.push(`Wall text hotspot ${l} has an invalid alignment.`);
        }
      }
      if (type === "object" && !assetIds.has(hotspot.assetId)) {
        messages.push(`3D object hotspot ${l} references a missing asset.`);
      }
      if (MEDIA_TYPES.has(type as string) && !assetIds.has(hotspot.assetId)) {
        messages.push(`Media hotspot ${l} references a missing asset.`);
      }
    }

    if (scene.quiz !== undefined && scene.quiz !== null) {
      const quiz = recordOf(scene.quiz);
      const hotspotIds = new Set(hotspots.map((h) => h.id));
      if (quiz.passThreshold !== undefined && outside(quiz.passThreshold, 0, 100)) {
        messages.push(`Scene ${n} quiz pass threshold must be between 0 and 100.`);
      }
      for (const question of records(quiz.questions)) {
        const where = `Quiz question ${quoted(question.prompt)} in scene ${n}`;
        if (question.points !== undefined && outside(question.points, 0, Infinity)) {
          messages.push(`${where} has negative points.`);
        }
        const named = [
          ...(Array.isArray(question.correctHotspotIds) ? question.correctHotspotIds : []),
          ...(Array.isArray(question.decoyHotspotIds) ? question.decoyHotspotIds : []),
          ...(Array.isArray(question.sequenceHotspotIds) ? question.sequenceHotspotIds : []),
          ...(isSet(question.hotspotId) ? [question.hotspotId] : []),
        ];
        for (const id of named) {
          if (!hotspotIds.has(id)) messages.push(`${where} references a missing hotspot.`);
        }
        if (question.type === "multiple-choice") {
          const correct = records(question.options).filter((o) => o.isCorrect === true).length;
          if (correct !== 1) messages.push(`${where} must have exactly one correct option.`);
        }
      }
    }
  }
  return messages;
}

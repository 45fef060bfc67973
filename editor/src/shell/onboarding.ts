// The getting-started guide: which first steps a project has done.
import type { TourProject } from "../../../model";
import { Observable } from "./observable";
import { readOnboarding, writeOnboardingFlag, type KeyValueStorage, type OnboardingFlags } from "./preferences";

export type GuideStepId = "photos" | "connect" | "info" | "preview" | "export";

export interface GuideStep {
  id: GuideStepId;
  title: string;
  hint: string;
  done: boolean;
}

export function guideSteps(project: TourProject, flags: OnboardingFlags, desktop: boolean): GuideStep[] {
  const scenes = project.scenes ?? [];
  const assets = new Map((project.assets ?? []).map((asset) => [asset.id, asset]));
  const sceneIds = new Set(scenes.map((scene) => scene.id));
  const hotspots = scenes.flatMap((scene) => (scene.hotspots ?? []).map((hotspot) => ({ scene, hotspot })));
  const steps: GuideStep[] = [
    {
      id: "photos",
      title: "Import your 360° photos",
      hint: "Each photo becomes a scene.",
      done: scenes.some((scene) => {
        const asset = assets.get(scene.panoramaAssetId);
        return !!asset && (!!asset.sizeBytes || !!asset.dataUrl || !!asset.objectUrl);
      }),
    },
    {
      id: "connect",
      title: "Connect your scenes",
      hint: "Place a navigation point so visitors can walk from one scene to the next.",
      done: hotspots.some(
        ({ scene, hotspot }) =>
          hotspot.type === "navigation" && !!hotspot.targetSceneId && hotspot.targetSceneId !== scene.id && sceneIds.has(hotspot.targetSceneId),
      ),
    },
    {
      id: "info",
      title: "Add information points",
      hint: "Text, photos, video, documents, 3D models or a website link.",
      done: hotspots.some(({ hotspot }) => hotspot.type !== "navigation"),
    },
  ];
  if (desktop) {
    steps.push({ id: "preview", title: "Preview your tour", hint: "See it in your browser exactly as visitors will.", done: !!flags.previewed });
  }
  steps.push({ id: "export", title: "Export and publish", hint: "Create the website files to upload to your host.", done: !!flags.exported });
  return steps;
}

// Flags per project id, kept in local storage and shared by every view that shows the guide.
export class OnboardingFlagsStore extends Observable<Readonly<Record<string, OnboardingFlags>>> {
  constructor(private readonly storage: KeyValueStorage | undefined) {
    super({});
  }

  flagsFor(projectId: string): OnboardingFlags {
    return this.state[projectId] ?? readOnboarding(this.storage, projectId);
  }

  set(projectId: string, flag: keyof OnboardingFlags): void {
    writeOnboardingFlag(this.storage, projectId, flag);
    this.setState({ ...this.state, [projectId]: { ...this.flagsFor(projectId), [flag]: true } });
  }
}

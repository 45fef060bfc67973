// The Fullscreen API in its standard or its WebKit-prefixed form (Safari on iPad and older WebKit), or
// nothing: an iPhone, or a page framed without permission for it. Without it the button is hidden.
interface PrefixedDocument {
  fullscreenEnabled?: boolean;
  fullscreenElement?: Element | null;
  exitFullscreen?: () => Promise<void> | void;
  webkitFullscreenEnabled?: boolean;
  webkitFullscreenElement?: Element | null;
  webkitExitFullscreen?: () => Promise<void> | void;
}

interface PrefixedElement {
  requestFullscreen?: () => Promise<void> | void;
  webkitRequestFullscreen?: () => Promise<void> | void;
}

export interface FullscreenApi {
  /** The element shown full screen now, or null. */
  element(): Element | null;
  /** Enters full screen on the target, or leaves it; a refusal is ignored. */
  toggle(): void;
  /** The event names a change of full-screen state fires on the document. */
  changeEvents: readonly string[];
}

export function fullscreenApi(doc: Document, target: Element): FullscreenApi | null {
  const d = doc as unknown as PrefixedDocument;
  const t = target as unknown as PrefixedElement;
  const standard = typeof t.requestFullscreen === "function" && typeof d.exitFullscreen === "function" && d.fullscreenEnabled !== false;
  const prefixed =
    typeof t.webkitRequestFullscreen === "function" && typeof d.webkitExitFullscreen === "function" && d.webkitFullscreenEnabled !== false;
  if (!standard && !prefixed) return null;
  const element = () => (standard ? d.fullscreenElement : d.webkitFullscreenElement) ?? null;
  const call = (run: () => Promise<void> | void) => {
    try {
      Promise.resolve(run()).catch(() => undefined);
    } catch {
      // An old WebKit throws instead of rejecting; the visitor simply stays where they are.
    }
  };
  return {
    element,
    toggle() {
      if (element()) call(() => (standard ? d.exitFullscreen!.call(doc) : d.webkitExitFullscreen!.call(doc)));
      else call(() => (standard ? t.requestFullscreen!.call(target) : t.webkitRequestFullscreen!.call(target)));
    },
    changeEvents: standard ? ["fullscreenchange"] : ["webkitfullscreenchange"],
  };
}

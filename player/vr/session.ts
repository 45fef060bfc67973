// Entering and leaving VR: an immersive session where the browser offers one, else desktop stereo in
// fullscreen. Whether immersive sessions are offered is asked once, at load, and remembered: the answer
// must be known inside the visitor's press, since the stereo fallback asks for fullscreen, which the
// browser grants only while the press is fresh.

export interface XrSessionLike {
  end(): Promise<void>;
  addEventListener(type: "end", listener: () => void, options?: { once?: boolean }): void;
}

export interface XrSystemLike {
  isSessionSupported(mode: string): Promise<boolean>;
  requestSession(mode: string, init?: Record<string, unknown>): Promise<XrSessionLike>;
}

export interface VrModeDeps {
  xr(): XrSystemLike | null | undefined;
  /** Whether the renderer exists (nothing happens before). */
  ready(): boolean;
  /** Hands the session to the renderer. */
  setSession(session: XrSessionLike): Promise<void>;
  overlayRoot(): Element | null;
  requestFullscreen(): Promise<void> | void;
  exitFullscreen(): Promise<void> | void;
  isFullscreen(): boolean;
  /** Before entering either mode: close a flat model panel, suspend the training interface. */
  beforeEnter(): void;
  /** The VR interface goes on (stereo or immersive). */
  entered(stereo: boolean): void;
  /** The VR interface goes off, with everything a VR stay leaves behind. */
  left(stereo: boolean): void;
}

export interface VrModes {
  /** Asks once whether immersive VR is offered; later calls return the same answer. */
  probe(): Promise<boolean>;
  isImmersiveSupported(): boolean;
  isStereo(): boolean;
  isImmersive(): boolean;
  toggle(): Promise<void>;
  leaveStereo(): void;
  /** The page's fullscreenchange: leaving fullscreen while in stereo leaves the mode. */
  onFullscreenChange(): void;
}

export function createVrModes(deps: VrModeDeps): VrModes {
  let supported = false;
  let probing: Promise<boolean> | null = null;
  let stereo = false;
  let session: XrSessionLike | null = null;
  let requesting = false;

  function probe(): Promise<boolean> {
    if (probing) return probing;
    probing = (async () => {
      try {
        const xr = deps.xr();
        supported = Boolean(xr && typeof xr.isSessionSupported === "function" && (await xr.isSessionSupported("immersive-vr")));
      } catch {
        supported = false;
      }
      return supported;
    })();
    return probing;
  }

  function enterStereo(): Promise<void> {
    stereo = true;
    deps.entered(true);
    let asked: Promise<void> | void;
    try {
      // Asked before anything is awaited, so the press still counts as the visitor's.
      asked = deps.requestFullscreen();
    } catch {
      asked = undefined;
    }
    // A refusal is ignored: the mode then runs in the window.
    return Promise.resolve(asked).catch(() => undefined);
  }

  function leaveStereo(): void {
    if (!stereo) return;
    stereo = false;
    deps.left(true);
    if (deps.isFullscreen()) {
      try {
        Promise.resolve(deps.exitFullscreen()).catch(() => undefined);
      } catch {
        // the page may already have left fullscreen
      }
    }
  }

  async function enterImmersive(xr: XrSystemLike): Promise<void> {
    let granted: XrSessionLike | null = null;
    requesting = true;
    try {
      const root = deps.overlayRoot();
      granted = await xr.requestSession("immersive-vr", {
        optionalFeatures: ["dom-overlay"],
        ...(root ? { domOverlay: { root } } : {}),
      });
      const current = granted;
      current.addEventListener(
        "end",
        () => {
          if (session !== current) return;
          session = null;
          // After the renderer's own end listener, which stops it presenting.
          queueMicrotask(() => deps.left(false));
        },
        { once: true },
      );
      await deps.setSession(current);
      session = current;
      deps.entered(false);
    } catch {
      if (granted) granted.end().catch(() => undefined);
      session = null;
      await enterStereo();
    } finally {
      requesting = false;
    }
  }

  async function toggle(): Promise<void> {
    if (!deps.ready() || requesting) return;
    if (session) {
      await session.end().catch(() => undefined);
      return;
    }
    if (stereo) {
      leaveStereo();
      return;
    }
    deps.beforeEnter();
    const xr = deps.xr();
    if (supported && xr) await enterImmersive(xr);
    else await enterStereo();
  }

  return {
    probe,
    isImmersiveSupported: () => supported,
    isStereo: () => stereo,
    isImmersive: () => session !== null,
    toggle,
    leaveStereo,
    onFullscreenChange() {
      if (stereo && !deps.isFullscreen()) leaveStereo();
    },
  };
}

// The body markup of the player page: every element the runtime looks up by id (PAGE_IDS), in page order.
// Nothing here comes from the project; the runtime fills texts in as text at run time.
import { PAGE_ICONS, FILLED_PLAY_SVG } from "./icons";
import { PAGE_IDS as ID } from "./elementIds";

function headerButton(id: string, title: string, icon: string, extra: { className?: string; hidden?: boolean; attrs?: string } = {}): string {
  const className = ["tour-icon-button", extra.className].filter(Boolean).join(" ");
  const attrs = [
    `id="${id}"`,
    `class="${className}"`,
    'type="button"',
    `title="${title}"`,
    `aria-label="${title}"`,
    extra.attrs,
    extra.hidden ? "hidden" : undefined,
  ].filter(Boolean);
  return `<button ${attrs.join(" ")}>${icon}</button>`;
}

function headerActions(): string[] {
  return [
    headerButton(ID.guidedTourToggle, "Play the guided tour", "", { className: "guided-tour-toggle", hidden: true }),
    headerButton(ID.enterVr, "Enter VR", PAGE_ICONS.glasses),
    headerButton(ID.restart, "Start over", PAGE_ICONS.restart),
    '<div class="map-widget">',
    "  " + headerButton(ID.mapToggle, "Show tour map", PAGE_ICONS.map),
    `  <div id="${ID.mapPanel}" class="map-panel" hidden></div>`,
    "</div>",
    headerButton(ID.shareButton, "Share a link to this scene", PAGE_ICONS.share, { hidden: true }),
    headerButton(ID.snapshotButton, "Save a picture of this view", PAGE_ICONS.camera, { hidden: true }),
    headerButton(ID.helpButton, "How to use this tour", PAGE_ICONS.help, { hidden: true }),
    headerButton(ID.motionToggle, "Move your phone to look around", PAGE_ICONS.smartphone, { attrs: 'aria-pressed="false"', hidden: true }),
    headerButton(ID.audioToggle, "Play music", "", { hidden: true }),
    headerButton(ID.themeToggle, "Switch theme", ""),
    headerButton(ID.fullscreenToggle, "Enter fullscreen", PAGE_ICONS.maximize),
  ];
}

function nest(lines: string[], depth: number): string[] {
  const pad = "  ".repeat(depth);
  return lines.map((line) => pad + line);
}

export function playerBodyMarkup(options: { removeBranding: boolean }): string {
  const xrOverlay = [
    `<div id="${ID.vrHoverLabel}"></div>`,
    `<div id="${ID.desktopVrReticles}" hidden>`,
    '  <span class="stereo-reticle" style="left: 25%"></span>',
    '  <span class="stereo-reticle" style="left: 75%"></span>',
    `  <span id="${ID.desktopVrHint}" class="stereo-test-badge">Simulated stereo &middot; look at a hotspot and click to open it</span>`,
    "</div>",
    `<div id="${ID.vrModelPartTooltip}" class="vr-model-part-tooltip" hidden></div>`,
    `<header id="${ID.header}">`,
    "  <div>",
    `    <div id="${ID.title}"></div>`,
    `    <div id="${ID.sceneName}"></div>`,
    "  </div>",
    `  <div id="${ID.actions}">`,
    ...nest(headerActions(), 2),
    "  </div>",
    "</header>",
    `<nav id="${ID.sceneMenu}" class="scene-menu" aria-label="Scenes" hidden>`,
    `  <div id="${ID.sceneMenuList}" class="scene-menu-list" hidden></div>`,
    `  <button id="${ID.sceneMenuToggle}" class="scene-menu-toggle" type="button" aria-expanded="false" aria-controls="sceneMenuList">${PAGE_ICONS.images}<span>Scenes</span><span id="${ID.sceneMenuCount}" class="scene-menu-count"></span></button>`,
    "</nav>",
    `<div id="${ID.guidedTourBar}" class="guided-tour-bar" role="region" aria-label="Guided tour" hidden>`,
    `  <div class="guided-tour-progress"><span id="${ID.guidedTourProgress}"></span></div>`,
    '  <div class="guided-tour-text">',
    `    <strong id="${ID.guidedTourTitle}"></strong>`,
    `    <p id="${ID.guidedTourCaption}"></p>`,
    "  </div>",
    '  <div class="guided-tour-controls">',
    `    <button id="${ID.guidedTourPrev}" class="guided-tour-button" type="button" title="Previous stop" aria-label="Previous stop">${PAGE_ICONS.chevronLeft}</button>`,
    `    <button id="${ID.guidedTourPause}" class="guided-tour-button guided-tour-main" type="button" title="Pause" aria-label="Pause"></button>`,
    `    <button id="${ID.guidedTourNext}" class="guided-tour-button" type="button" title="Next stop" aria-label="Next stop">${PAGE_ICONS.chevronRight}</button>`,
    `    <span id="${ID.guidedTourCount}" class="guided-tour-count"></span>`,
    `    <button id="${ID.guidedTourClose}" class="guided-tour-button" type="button" title="Stop the guided tour" aria-label="Stop the guided tour">${PAGE_ICONS.close}</button>`,
    "  </div>",
    "</div>",
    `<div id="${ID.videoControls}" class="video-controls" hidden>`,
    `  <button id="${ID.videoPlayToggle}" class="tour-icon-button" type="button" title="Pause video" aria-label="Pause video"></button>`,
    `  <button id="${ID.videoSoundToggle}" class="tour-icon-button" type="button" title="Turn video sound on" aria-label="Turn video sound on"></button>`,
    "</div>",
    `<div id="${ID.lookHint}" class="look-hint" hidden></div>`,
    `<div id="${ID.tourToast}" class="tour-toast" role="status" aria-live="polite" hidden></div>`,
    `<div id="${ID.message}"></div>`,
    `<div id="${ID.loading}">`,
    "  <div><strong>Loading tour</strong><span>Preparing panorama</span></div>",
    "</div>",
    `<div id="${ID.error}" hidden>`,
    "  <div><strong>Could not load this tour</strong><span></span></div>",
    "</div>",
    `<div id="${ID.aiAssistant}" class="ai-assistant" hidden>`,
    `  <button id="${ID.aiAssistantToggle}" type="button" title="Ask the AI assistant" aria-label="Ask the AI assistant">${PAGE_ICONS.bot}</button>`,
    `  <div id="${ID.aiAssistantMenu}" class="ai-assistant-menu" hidden>`,
    "    <p>Ask about...</p>",
    "  </div>",
    "</div>",
  ];

  const main = [
    `<div id="${ID.stage}">`,
    `  <canvas id="${ID.viewer}"></canvas>`,
    "</div>",
    `<div id="${ID.overlay}"></div>`,
    ...(options.removeBranding ? [] : [`<span id="${ID.poweredByBadge}">Powered by Orbisk Studio</span>`]),
    `<div id="${ID.xrOverlay}">`,
    ...nest(xrOverlay, 1),
    "</div>",
    `<div id="${ID.welcomeScreen}" class="welcome-screen" role="dialog" aria-modal="true" aria-label="Welcome" hidden>`,
    '  <span class="welcome-edge-blur" aria-hidden="true"></span>',
    '  <div class="welcome-content">',
    `    <img id="${ID.welcomeLogo}" alt="" hidden>`,
    `    <p id="${ID.welcomeEyebrow}" class="welcome-eyebrow" hidden></p>`,
    `    <p id="${ID.welcomeHighlight}" class="welcome-highlight" hidden></p>`,
    `    <h1 id="${ID.welcomeTitle}"></h1>`,
    `    <p id="${ID.welcomeSubtitle}" hidden></p>`,
    '    <div class="welcome-actions">',
    `      <button id="${ID.welcomeEnter}" class="welcome-enter-button" type="button"></button>`,
    `      <button id="${ID.welcomeGuided}" class="welcome-enter-vr-button" type="button" hidden>${FILLED_PLAY_SVG}<span>Watch the guided tour</span></button>`,
    `      <button id="${ID.welcomeEnterVr}" class="welcome-enter-vr-button" type="button" hidden>${PAGE_ICONS.glasses}<span>Enter in VR</span></button>`,
    "    </div>",
    "  </div>",
    "</div>",
    `<div id="${ID.modeChoiceScreen}" class="welcome-screen" role="dialog" aria-modal="true" aria-label="Choose how to visit" hidden>`,
    '  <div class="welcome-content">',
    "    <h1>How would you like to visit?</h1>",
    '    <div class="welcome-actions">',
    `      <button id="${ID.modeChoiceTour}" class="welcome-enter-button" type="button"></button>`,
    `      <button id="${ID.modeChoiceTraining}" class="welcome-enter-vr-button" type="button"></button>`,
    "    </div>",
    "  </div>",
    "</div>",
    `<button id="${ID.trainingStatusPill}" class="training-status-pill" type="button" hidden></button>`,
    `<div id="${ID.quizPrompt}" class="quiz-prompt" hidden>`,
    `  <span id="${ID.quizPromptText}"></span>`,
    '  <div class="quiz-prompt-actions">',
    `    <button id="${ID.quizPromptStart}" class="quiz-prompt-start" type="button">Take Quiz</button>`,
    `    <button id="${ID.quizPromptSkip}" class="quiz-prompt-skip" type="button">Skip</button>`,
    "  </div>",
    "</div>",
    `<div id="${ID.quizPanel}" class="quiz-panel" hidden></div>`,
    `<div id="${ID.trainingResultsScreen}" class="welcome-screen" role="dialog" aria-modal="true" aria-label="Training results" hidden>`,
    '  <div class="welcome-content training-results-content">',
    "    <h1>Training Summary</h1>",
    `    <div id="${ID.trainingResultsList}" class="training-results-list"></div>`,
    `    <div id="${ID.trainingResultsOverall}" class="training-results-overall"></div>`,
    '    <div class="welcome-actions">',
    `      <button id="${ID.trainingResultsClose}" class="welcome-enter-button" type="button">Done</button>`,
    "    </div>",
    "  </div>",
    "</div>",
  ];

  return [
    `<main id="${ID.tour}">`,
    ...nest(main, 1),
    "</main>",
    `<audio id="${ID.backgroundAudio}" loop preload="none"></audio>`,
    `<audio id="${ID.narrationAudio}" preload="none"></audio>`,
  ].join("\n");
}

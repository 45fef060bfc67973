// The two module scripts that load the separately supplied plug-ins beside the page. Neither carries
// anything from the project: what they show comes from the page address or the plug-in, always as text.

export const VR_SYNC_BOOTSTRAP = `<script type="module">
  const params = new URLSearchParams(window.location.search);
  const role = params.get("vrsync");
  if (role === "host" || role === "viewer") {
    let plugin = null;
    try {
      const [sync, config] = await Promise.all([
        import("./vr-sync-plugin/src/index.js"),
        import("./vr-sync-plugin/src/firebase-config.js"),
      ]);
      plugin = { VRSync: sync.VRSync, firebaseConfig: config.firebaseConfig };
    } catch (error) {
      console.error("VR Sync plugin failed to load (is vr-sync-plugin/ present next to this file?)", error);
    }
    if (plugin) {
      const badge = document.createElement("div");
      badge.setAttribute("role", "status");
      badge.style.cssText = "position:fixed;top:8px;left:50%;transform:translateX(-50%);z-index:2147483647;padding:6px 12px;border-radius:8px;background:#18181b;color:#fff;font:14px system-ui,-apple-system,'Segoe UI',sans-serif;pointer-events:none;";
      document.body.appendChild(badge);
      try {
        plugin.VRSync.init({ firebaseConfig: plugin.firebaseConfig });
        if (role === "host") {
          badge.textContent = "VR Sync: starting host...";
          const code = await plugin.VRSync.startHost();
          badge.textContent = "VR Sync HOST - code: " + String(code);
        } else {
          const session = params.get("session") ?? "";
          badge.textContent = "VR Sync: joining " + session + "...";
          const joined = await plugin.VRSync.joinViewer(session);
          badge.textContent = "VR Sync VIEWER - synced to " + String(joined);
        }
      } catch (error) {
        console.error("VR Sync failed:", error);
      }
    }
  }
</script>`;

export const AI_BOT_BOOTSTRAP = `<script type="module">
  let loaded = false;
  try {
    await import("./ai-bot-plugin/src/index.js");
    loaded = true;
  } catch (error) {
    console.error("AI Bot plugin failed to load (is ai-bot-plugin/ present next to this file?)", error);
  }
  if (loaded && typeof window.updateAiAssistant === "function" && window.__aiBotHooks) {
    window.updateAiAssistant(window.__aiBotHooks.getActiveScene());
  }
</script>`;

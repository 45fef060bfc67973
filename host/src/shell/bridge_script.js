// Injected into the editor page before its own scripts: the one global the editor talks to.
(() => {
  if (window.__SHELL__) return;
  const channel = window.webkit.messageHandlers.orbiskShell;
  const send = (message) =>
    channel.postMessage(JSON.stringify(message)).then((text) => {
      const reply = JSON.parse(text);
      // Failures arrive as plain strings, never as script error objects.
      if (!reply.ok) return Promise.reject(reply.error);
      return reply.value === undefined ? null : reply.value;
    });
  const plugin = (group, operation) => (args) => send({ kind: "plugin", group, operation, args: args ?? null });
  const encodePath = (path) => String(path).split("/").map(encodeURIComponent).join("/");
  window.__SHELL__ = Object.freeze({
    invoke: (command, args) => send({ kind: "invoke", command: String(command), args: args ?? null }),
    convertFileSrc: (path) => {
      const text = encodePath(path);
      return "orbisk-asset://localhost" + (text.startsWith("/") ? text : "/" + text);
    },
    dialog: Object.freeze({
      open: plugin("dialog", "open"),
      save: plugin("dialog", "save"),
      message: plugin("dialog", "message"),
      ask: plugin("dialog", "ask"),
      confirm: plugin("dialog", "confirm"),
    }),
    process: Object.freeze({
      exit: (code) => send({ kind: "plugin", group: "process", operation: "exit", args: { code: code ?? 0 } }),
      relaunch: plugin("process", "relaunch"),
    }),
    updater: Object.freeze({
      check: plugin("updater", "check"),
      download: plugin("updater", "download"),
      install: plugin("updater", "install"),
      downloadAndInstall: plugin("updater", "downloadAndInstall"),
    }),
  });
})();

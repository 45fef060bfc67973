// Injected into the editor page before its own scripts: the one global the editor talks to.
//
// window.__SHELL__ (every promise rejects with a plain string):
//   invoke(command, args?) -> Promise<result>          a host command
//   convertFileSrc(path) -> string                     a web-view address for a local file
//   dialog.open({title?, multiple = false, directory = false, defaultPath?,
//                filters? = [{name, extensions: ["json"]}]})
//       -> Promise<string | string[] | null>           an array exactly when multiple; null: cancelled
//   dialog.save({title?, defaultPath?, filters?}) -> Promise<string | null>
//   dialog.message(message | {message, title?, kind? "info"|"warning"|"error", okLabel?}, options?)
//       -> Promise<null>
//   dialog.ask(message | {message, title?, kind?, okLabel? = "Yes", cancelLabel? = "No"}, options?)
//       -> Promise<boolean>
//   dialog.confirm(message | {message, title?, kind?, okLabel? = "OK", cancelLabel? = "Cancel"}, options?)
//       -> Promise<boolean>                            (options: the same object, or a title text)
//   process.exit(code = 0) -> Promise<null>            the window closes, the process ends with code
//   process.relaunch() -> Promise<null>                starts the installed executable anew, then exits
//   updater.check() -> Promise<{version, currentVersion, notes?, date?} | null>
//                                                      null for no newer release and for every failure
//   updater.download() -> Promise<null>                the checked release into the cache folder, verified;
//                                                      window "orbisk-update-progress" events carry
//                                                      detail {downloaded, total} (bytes; total 0 if unknown)
//   updater.install() -> Promise<null>                 replaces the executable with the downloaded release
//   updater.downloadAndInstall() -> Promise<null>      both (checks first when check was not called)
//   onCloseRequested(handler | null) -> () => void     while a handler is registered, closing the window
//       asks it: the window closes only when it returns (or resolves to) true; false, a throw or no
//       answer keeps the window. Returns a function that removes the handler.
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
  // message("text", {title}) and message({message, title}) alike; a text second argument is the title.
  const messageBox = (operation) => (message, options) => {
    const extra = typeof options === "string" ? { title: options } : options ?? {};
    const args = typeof message === "string" ? { ...extra, message } : { ...extra, ...(message ?? {}) };
    return send({ kind: "plugin", group: "dialog", operation, args });
  };
  let closeHandler = null;
  const handleClose = (handling) =>
    send({ kind: "plugin", group: "window", operation: "handleClose", args: { handling } }).catch(() => {});
  window.addEventListener("orbisk-close-requested", async () => {
    let allow = closeHandler === null;
    if (closeHandler) {
      try {
        allow = (await closeHandler()) === true;
      } catch {
        allow = false; // unsaved work is never dropped on a failing handler
      }
    }
    send({ kind: "plugin", group: "window", operation: "answerClose", args: { allow } }).catch(() => {});
  });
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
      message: messageBox("message"),
      ask: messageBox("ask"),
      confirm: messageBox("confirm"),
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
    onCloseRequested: (handler) => {
      const mine = typeof handler === "function" ? handler : null;
      closeHandler = mine;
      handleClose(mine !== null);
      return () => {
        if (mine === null || closeHandler !== mine) return;
        closeHandler = null;
        handleClose(false);
      };
    },
  });
})();

// Injected into the editor page before its own scripts: the one global the editor talks to.
//
// window.__SHELL__ (every promise rejects with a plain string):
//   invoke(command, args?, options?) -> Promise<result> a host command; the promise carries its call id
//       as .commandId. options: {onProgress?(detail), signal?: AbortSignal}. A long command reports
//       window "orbisk-command-progress" events, detail {id, command, done, total, stage?} (units the
//       command's own, total 0 if unknown); onProgress gets this call's. Aborting the signal is cancel().
//       A cancelled call rejects with "Cancelled"; closing the window cancels every call. Arguments
//       nested more than 128 levels deep, or a call over 1 GiB as JSON, are refused with a plain message.
//   cancel(commandId) -> Promise<boolean>              stops a queued call at once and asks a running one
//       to stop (a command that cannot stop early runs to its end); false when no such call is left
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
  const send = (message) => {
    let text;
    try {
      text = JSON.stringify(message);
    } catch (error) {
      return Promise.reject("the bridge could not send this call: " + String(error && error.message ? error.message : error));
    }
    return channel.postMessage(text).then((answer) => {
      const reply = JSON.parse(answer);
      // Failures arrive as plain strings, never as script error objects.
      if (!reply.ok) return Promise.reject(reply.error);
      return reply.value === undefined ? null : reply.value;
    });
  };
  // Call ids are unique for this page, so a cancel never reaches another page's call.
  const pageKey = Math.random().toString(36).slice(2, 10);
  let lastCall = 0;
  const cancel = (commandId) => send({ kind: "cancel", id: String(commandId) });
  const invoke = (command, args, options) => {
    const id = pageKey + "-" + ++lastCall;
    const { onProgress, signal } = options ?? {};
    if (signal?.aborted) return Object.assign(Promise.reject("Cancelled"), { commandId: id });
    const onEvent = (event) => {
      if (event.detail?.id === id) onProgress(event.detail);
    };
    const onAbort = () => cancel(id).catch(() => {});
    if (typeof onProgress === "function") window.addEventListener("orbisk-command-progress", onEvent);
    signal?.addEventListener("abort", onAbort);
    const done = () => {
      window.removeEventListener("orbisk-command-progress", onEvent);
      signal?.removeEventListener("abort", onAbort);
    };
    const call = send({ kind: "invoke", id, command: String(command), args: args ?? null });
    call.then(done, done);
    return Object.assign(call, { commandId: id });
  };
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
    invoke,
    cancel,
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

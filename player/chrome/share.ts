// Sharing the current view: the system share sheet on touch devices, else the link copied.
export async function copyText(text: string): Promise<void> {
  if (window.isSecureContext && navigator.clipboard?.writeText) {
    try {
      await navigator.clipboard.writeText(text);
      return;
    } catch {
      // the page may not be allowed the clipboard (an embedding frame, no focus): the older way may work
    }
  }
  const field = document.createElement("textarea");
  field.value = text;
  field.readOnly = true;
  field.setAttribute("aria-hidden", "true");
  field.style.position = "fixed";
  field.style.opacity = "0";
  document.body.append(field);
  field.select();
  try {
    if (!document.execCommand("copy")) throw new Error("copy refused");
  } finally {
    field.remove();
  }
}

function isCancel(error: unknown): boolean {
  return error instanceof DOMException && error.name === "AbortError";
}

export async function shareView(deps: { url: string; title: string; text: string; coarse: boolean; toast(text: string): void }): Promise<void> {
  if (deps.coarse && typeof navigator.share === "function") {
    try {
      await navigator.share({ title: deps.title, text: deps.text, url: deps.url });
      return;
    } catch (error) {
      if (isCancel(error)) return;
    }
  }
  try {
    await copyText(deps.url);
    deps.toast("Link copied - it opens this exact view");
  } catch {
    deps.toast(deps.url);
  }
}

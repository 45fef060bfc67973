// The loading and error overlays over the view.
import type { PageElements } from "./elements";

export function createOverlays(el: PageElements, onError: () => void) {
  function showLoading(): void {
    el.loading.hidden = false;
  }
  function hideLoading(): void {
    el.loading.hidden = true;
  }
  /** Showing an error also hides the loading overlay and the welcome page. */
  function showError(text: string): void {
    el.errorText.textContent = text;
    el.error.hidden = false;
    hideLoading();
    onError();
  }
  function hideError(): void {
    el.error.hidden = true;
    el.errorText.textContent = "";
  }
  return {
    showLoading,
    hideLoading,
    showError,
    hideError,
    isLoadingShown: () => !el.loading.hidden,
    isErrorShown: () => !el.error.hidden,
  };
}

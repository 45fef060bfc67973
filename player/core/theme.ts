// The page's dark and light theme on the root element, with the theme button's icon and label. Only a
// visitor's own choice is remembered; the author's default is never stored.
import { Moon, Sun } from "lucide";
import type { TourProject } from "../../model";
import type { Theme } from "./index";
import { iconBody, strokeSvg } from "./iconMarkup";

const THEME_STORAGE_KEY = "lumoraTheme";

function storedTheme(): Theme | null {
  try {
    const value = window.localStorage.getItem(THEME_STORAGE_KEY);
    return value === "dark" || value === "light" ? value : null;
  } catch {
    return null;
  }
}

export function createTheme(project: TourProject, button: HTMLButtonElement | null) {
  function applyTheme(theme: Theme): void {
    document.documentElement.setAttribute("data-theme", theme);
    if (!button) return;
    const label = theme === "dark" ? "Switch to light theme" : "Switch to dark theme";
    button.innerHTML = strokeSvg(iconBody(theme === "dark" ? Sun : Moon));
    button.title = label;
    button.setAttribute("aria-label", label);
  }

  /** A visitor's own choice: applied and remembered. */
  function chooseTheme(theme: Theme): void {
    const chosen: Theme = theme === "light" ? "light" : "dark";
    applyTheme(chosen);
    try {
      window.localStorage.setItem(THEME_STORAGE_KEY, chosen);
    } catch {
      // private browsing and file: pages may refuse storage; the choice then lasts for this visit
    }
  }

  applyTheme(storedTheme() ?? (project.viewer?.defaultTheme === "light" ? "light" : "dark"));
  return { chooseTheme };
}

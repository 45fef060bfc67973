// The page's base styles come first so that each feature's own style sheet (imported by its
// components) builds on them.
// Inter travels with the editor (Latin and Latin Extended, the weights the styles use), so it
// looks the same on every machine, offline too.
import "@fontsource/inter/latin-400.css";
import "@fontsource/inter/latin-500.css";
import "@fontsource/inter/latin-600.css";
import "@fontsource/inter/latin-700.css";
import "@fontsource/inter/latin-ext-400.css";
import "@fontsource/inter/latin-ext-600.css";
import "./styles/tokens.css";
import "./styles/app.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./shell/App";
import { createEditorServices } from "./shell/services";

// One set of editor services for the life of the page.
const services = createEditorServices();
document.documentElement.dataset.theme = services.layout.getState().theme;

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App services={services} />
  </StrictMode>,
);

// The page's base styles come first so that each feature's own style sheet (imported by its
// components) builds on them.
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

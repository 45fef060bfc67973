import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./shell/App";
import { createEditorServices } from "./shell/services";
import "./styles/tokens.css";
import "./styles/app.css";

// One set of editor services for the life of the page.
const services = createEditorServices();
document.documentElement.dataset.theme = services.layout.getState().theme;

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App services={services} />
  </StrictMode>,
);

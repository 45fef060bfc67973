import { defineConfig } from "vite";
import { fileURLToPath } from "node:url";

// The editor is built into a handful of hashed files under build/web; the host embeds them.
export default defineConfig({
  root: fileURLToPath(new URL("./editor", import.meta.url)),
  base: "/",
  publicDir: false,
  build: {
    outDir: fileURLToPath(new URL("./build/web", import.meta.url)),
    emptyOutDir: true,
    chunkSizeWarningLimit: 8192,
  },
});

import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{model,editor,packaging,player,scripts}/**/*.test.{ts,tsx}"],
    environment: "node",
    globalSetup: ["player/vitestSetup.mjs"],
  },
});

/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { bundleSizes } from "./bundleSizes";
import { devhostBridge } from "./devhostBridge";
import { firstScreenMarkup, firstScreenPreload } from "./firstScreen";

export default defineConfig({
  plugins: [
    react(),
    devhostBridge(process.env.QUILLORA_DEVHOST),
    bundleSizes(),
    firstScreenPreload(),
    firstScreenMarkup(),
  ],
  build: {
    // The files are embedded into the executables and served from
    // quillora://localhost/ or the devhost; both resolve absolute paths.
    assetsDir: "assets",
    chunkSizeWarningLimit: 1024,
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    // Dates are checked in a fixed zone that is not UTC, so that local and UTC
    // calendar days can be told apart.
    env: { TZ: "Asia/Tokyo" },
  },
});

import type { Plugin } from "vite";

// `vite dev` against a running devhost: QUILLORA_DEVHOST=http://127.0.0.1:<port>/
// forwards the page's bridge calls to it and copies the bridge script that the
// devhost injects into its own pages (the script carries the per-process key).
export function devhostBridge(devhost: string | undefined): Plugin {
  return {
    name: "quillora-devhost-bridge",
    apply: "serve",
    config: () =>
      devhost
        ? { server: { proxy: { "/__bridge": { target: devhost, changeOrigin: true } } } }
        : {},
    async transformIndexHtml() {
      if (!devhost) return [];
      const page = await (await fetch(new URL("/", devhost))).text();
      const script = /<script>([\s\S]*?)<\/script>/.exec(page);
      if (!script) throw new Error(`no bridge script in the page of ${devhost}`);
      return [{ tag: "script", children: script[1], injectTo: "head-prepend" }];
    },
  };
}

import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { createServer, type HtmlTagDescriptor, type Plugin } from "vite";
import { firstScreenChunks } from "./bundleSizes";

const emptyRoot = '<div id="root" style="min-height: 100vh;"></div>';

// After a build, renders the first screen ("/") to text and writes it into
// the built page's root element, so that the window draws it as soon as the
// page is parsed; main.tsx takes the markup over (hydrates it) once the
// script has run. The rendering uses the sources through a Vite server in
// server-rendering mode, with the same styling code as the page.
export function firstScreenMarkup(): Plugin {
  let root = "";
  return {
    name: "quillora-first-screen-markup",
    apply: "build",
    configResolved(config) {
      root = config.root;
    },
    async writeBundle(options) {
      const server = await createServer({
        root,
        logLevel: "warn",
        appType: "custom",
        server: { middlewareMode: true, hmr: false, ws: false },
      });
      try {
        const { renderFirstScreen } = (await server.ssrLoadModule(
          "/src/app/renderFirstScreen.tsx",
        )) as typeof import("./src/app/renderFirstScreen");
        const page = path.join(options.dir!, "index.html");
        const html = await readFile(page, "utf8");
        if (!html.includes(emptyRoot)) throw new Error(`no empty root element in ${page}`);
        const markup = renderFirstScreen();
        await writeFile(page, html.replace(emptyRoot, emptyRoot.replace("></", `>${markup}</`)));
        console.log(`first screen: ${(markup.length / 1000).toFixed(1)} kB of markup in the page`);
      } finally {
        await server.close();
      }
    },
  };
}

// Lists the interface's scripts, which the entry loads at once, in the page
// itself: they are fetched beside the entry instead of after it has run.
export function firstScreenPreload(): Plugin {
  return {
    name: "quillora-first-screen-preload",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, { bundle }): HtmlTagDescriptor[] {
        if (!bundle) return [];
        return firstScreenChunks(bundle)
          .filter((chunk) => !chunk.isEntry)
          .map((chunk) => ({
            tag: "link",
            attrs: { rel: "modulepreload", crossorigin: true, href: `/${chunk.fileName}` },
            injectTo: "head",
          }));
      },
    },
  };
}

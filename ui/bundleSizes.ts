import { gzipSync } from "node:zlib";
import type { Plugin, Rollup } from "vite";

type OutputChunk = Rollup.OutputChunk;

const kB = (bytes: number) => `${(bytes / 1000).toFixed(1)} kB`;
const sized = (chunk: OutputChunk) =>
  `${kB(chunk.code.length)} (gzip ${kB(gzipSync(chunk.code).length)})`;

const shortName = (id: string) => id.replace(/^.*\/ui\//, "");
// The package (or source folder) whose code makes up most of the chunk.
const owner = (id: string) =>
  /node_modules\/((?:@[^/]+\/)?[^/]+)/.exec(id)?.[1] ?? shortName(id).replace(/\/[^/]*$/, "");
function largestOwner(chunk: OutputChunk): string {
  const sizes = new Map<string, number>();
  for (const [id, module] of Object.entries(chunk.modules)) {
    sizes.set(owner(id), (sizes.get(owner(id)) ?? 0) + module.renderedLength);
  }
  return [...sizes].sort((a, b) => b[1] - a[1])[0]?.[0] ?? "nothing";
}

// The scripts the first screen runs: the entry with what it imports, and the
// interface that the entry loads at once (its own dynamic imports) with what
// that imports. Screens and libraries loaded later are not among them.
export function firstScreenChunks(bundle: Rollup.OutputBundle): OutputChunk[] {
  const chunks = Object.values(bundle).filter((file): file is OutputChunk => file.type === "chunk");
  const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
  const first = new Map<string, OutputChunk>();
  const visit = (name: string) => {
    const chunk = byName.get(name);
    if (!chunk || first.has(name)) return;
    first.set(name, chunk);
    chunk.imports.forEach(visit);
  };
  for (const entry of chunks.filter((chunk) => chunk.isEntry)) {
    visit(entry.fileName);
    entry.dynamicImports.forEach(visit);
  }
  return [...first.values()];
}

// After a build, prints what the first screen must load (see above) and each
// part loaded later on demand, with the source file that asks for it.
export function bundleSizes(): Plugin {
  return {
    name: "quillora-bundle-sizes",
    apply: "build",
    generateBundle(_options, bundle) {
      const first = firstScreenChunks(bundle);
      const total = first.reduce((sum, chunk) => sum + chunk.code.length, 0);
      const lines = [`bundle: first screen ${kB(total)} in ${first.length} script(s)`];
      for (const chunk of first) lines.push(`  ${chunk.fileName} ${sized(chunk)}`);
      lines.push("bundle: loaded when first needed");
      for (const file of Object.values(bundle)) {
        if (file.type !== "chunk" || first.includes(file)) continue;
        const source = file.facadeModuleId
          ? shortName(file.facadeModuleId)
          : `shared, mostly ${largestOwner(file)}`;
        lines.push(`  ${file.fileName} ${sized(file)}: ${source}`);
      }
      console.log(lines.join("\n"));
    },
  };
}

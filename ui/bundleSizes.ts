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

// After a build, prints what the first screen must load (the entry script and
// the scripts it imports statically) and each part loaded later on demand,
// with the source file that asks for it.
export function bundleSizes(): Plugin {
  return {
    name: "quillora-bundle-sizes",
    apply: "build",
    generateBundle(_options, bundle) {
      const chunks = Object.values(bundle).filter(
        (file): file is OutputChunk => file.type === "chunk",
      );
      const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
      const first = new Set<string>();
      const visit = (name: string) => {
        if (first.has(name)) return;
        first.add(name);
        byName.get(name)?.imports.forEach(visit);
      };
      chunks.filter((chunk) => chunk.isEntry).forEach((chunk) => visit(chunk.fileName));
      const total = [...first].reduce((sum, name) => sum + byName.get(name)!.code.length, 0);
      const lines = [`bundle: first screen ${kB(total)} in ${first.size} script(s)`];
      for (const name of first) lines.push(`  ${name} ${sized(byName.get(name)!)}`);
      lines.push("bundle: loaded when first needed");
      for (const chunk of chunks.filter((chunk) => !first.has(chunk.fileName))) {
        const source = chunk.facadeModuleId
          ? shortName(chunk.facadeModuleId)
          : `shared, mostly ${largestOwner(chunk)}`;
        lines.push(`  ${chunk.fileName} ${sized(chunk)}: ${source}`);
      }
      console.log(lines.join("\n"));
    },
  };
}

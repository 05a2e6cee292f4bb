import type { QueryName } from "./Client";

// The statistics queries, one SQL file per query in src/queries, named after it.
const files = import.meta.glob<string>("../queries/*.sql", {
  query: "?raw",
  import: "default",
  eager: true,
});

function templatesByName(): Partial<Record<QueryName, string>> {
  const templates: Record<string, string> = {};
  for (const [file, text] of Object.entries(files)) {
    const name = file.replace(/^.*\//, "").replace(/\.sql$/, "");
    templates[name] = text;
  }
  return templates;
}

export const queryTemplates: Partial<Record<QueryName, string>> = templatesByName();

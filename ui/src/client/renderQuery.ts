// Renders a statistics query template: every placeholder {{name}} becomes the
// value of `name` as an SQL string literal (single quotes, each quote inside
// doubled). The text is scanned once, so a value can never add placeholders
// or end its literal early.

const placeholder = /\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\}/g;

export function sqlStringLiteral(value: string): string {
  return `'${value.replaceAll("'", "''")}'`;
}

// What a placeholder may stand for.
export type QueryValue = string | number | boolean | null | undefined;

export function renderQuery(
  template: string,
  values: Readonly<Record<string, QueryValue>>,
): string {
  return template.replace(placeholder, (_match, name: string) => {
    const value = values[name];
    if (value === undefined || value === null) {
      throw new Error(`query template needs a value for ${name}`);
    }
    return sqlStringLiteral(String(value));
  });
}

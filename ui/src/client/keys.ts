// Record keys cross the bridge in snake_case and live in the interface in
// camelCase. Both converters walk the whole value: plain objects get their keys
// rewritten, arrays their elements converted, every other value (strings
// included) passes unchanged.

type KeyRewrite = (key: string) => string;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A rewrite that works each distinct key out once: the rows of a query
// answer repeat the same few keys thousands of times.
function remembered(rewrite: KeyRewrite): KeyRewrite {
  const rewritten = new Map<string, string>();
  return (key) => {
    let result = rewritten.get(key);
    if (result === undefined) {
      result = rewrite(key);
      rewritten.set(key, result);
    }
    return result;
  };
}

function convertWith(value: unknown, rewrite: KeyRewrite): unknown {
  if (Array.isArray(value)) return value.map((element) => convertWith(element, rewrite));
  if (isPlainObject(value)) {
    const converted: Record<string, unknown> = {};
    for (const [key, inner] of Object.entries(value)) {
      converted[rewrite(key)] = convertWith(inner, rewrite);
    }
    return converted;
  }
  return value;
}

function convertKeys(value: unknown, rewrite: KeyRewrite): unknown {
  return convertWith(value, remembered(rewrite));
}

export const toSnakeKeys = {
  // "libraryRootPath" -> "library_root_path": every A-Z becomes "_" + its lower case.
  toSnake(key: string): string {
    return key.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);
  },
  conv(value: unknown): unknown {
    return convertKeys(value, toSnakeKeys.toSnake);
  },
};

export const toCamelKeys = {
  // "relative_path" -> "relativePath": "_" or "-" before an ASCII letter is
  // dropped and the letter upper-cased; before anything else it stays.
  toCamel(key: string): string {
    return key.replace(/[-_]([A-Za-z])/g, (_match, letter: string) => letter.toUpperCase());
  },
  conv(value: unknown): unknown {
    return convertKeys(value, toCamelKeys.toCamel);
  },
};

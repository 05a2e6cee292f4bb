// ESLint over the interface (ui/), the browser tests (e2e/) and the
// benchmarks' scripts, run from the repository's root with this file named
// by --config (scripts/test.d/lint.sh): the rules that catch faults, not
// matters of style (prettier sees to the layout). Installed apart from ui/
// because the TypeScript rules need TypeScript 6's programming interface,
// while the interface is type-checked by TypeScript 7.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const typeScriptFiles = ["ui/**/*.{ts,tsx}", "benchmarks/**/*.ts"];
const scriptFiles = ["e2e/**/*.mjs", "benchmarks/**/*.mjs"];

export default [
  { ignores: ["**/node_modules/**", "**/dist/**", "build*/**", "lint/**"] },
  { files: [...typeScriptFiles, ...scriptFiles], ...js.configs.recommended },
  {
    files: typeScriptFiles,
    languageOptions: {
      parser: tseslint.parser,
      parserOptions: {
        projectService: true,
        tsconfigRootDir: import.meta.dirname + "/../ui",
      },
      globals: { ...globals.browser },
    },
    plugins: {
      "@typescript-eslint": tseslint.plugin,
      "react-hooks": reactHooks,
    },
    rules: {
      // The type checker already reports these, knowing the types.
      ...tseslint.configs.eslintRecommended.rules,
      "no-unused-vars": "off",
      // Promises left unhandled, or handed where no promise is awaited.
      "@typescript-eslint/no-floating-promises": "error",
      "@typescript-eslint/no-misused-promises": "error",
      "@typescript-eslint/await-thenable": "error",
      // Values that do not do what they look like doing.
      "@typescript-eslint/no-base-to-string": "error",
      "@typescript-eslint/no-for-in-array": "error",
      "@typescript-eslint/require-array-sort-compare": [
        "error",
        { ignoreStringArrays: true },
      ],
      "@typescript-eslint/restrict-plus-operands": "error",
      "@typescript-eslint/switch-exhaustiveness-check": [
        "error",
        { considerDefaultExhaustiveForUnions: true },
      ],
      // The rules of hooks, and effects and callbacks that name what they
      // use. (The plugin's other rules judge code for React's compiler,
      // which this interface is not built with.)
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  {
    // The benchmarks' page is type-checked with the interface.
    files: ["benchmarks/**/*.ts"],
    languageOptions: {
      parserOptions: { projectService: false, project: "./tsconfig.json" },
    },
  },
  {
    files: scriptFiles,
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];

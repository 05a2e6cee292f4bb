// The page's zoom: 1.0 is as designed, in steps of 10 % from 50 % to 200 %.
export const defaultZoom = 1.0;
export const minZoom = 0.5;
export const maxZoom = 2.0;

// Tenths, so that repeated steps land exactly on 1.1, 1.2 ...
const tenths = (zoom: number) => Math.round(zoom * 10);

// A stored value on its step within range; anything but a finite number is 1.0.
export function usableZoom(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return defaultZoom;
  return Math.min(Math.max(tenths(value), tenths(minZoom)), tenths(maxZoom)) / 10;
}

export type ZoomKey = "in" | "out" | "reset";

// The zoom after a zoom key: one step larger or smaller, or back to 1.0.
export function zoomAfter(zoom: number, key: ZoomKey): number {
  if (key === "reset") return defaultZoom;
  return usableZoom((tenths(usableZoom(zoom)) + (key === "in" ? 1 : -1)) / 10);
}

// The zoom key of a key press: Ctrl with "=" or "+" enlarges, Ctrl with "-"
// shrinks, Ctrl with "0" goes back to 1.0.
export function zoomKeyOf(event: KeyboardEvent): ZoomKey | undefined {
  if (!event.ctrlKey || event.altKey || event.metaKey) return undefined;
  switch (event.key) {
    case "=":
    case "+":
      return "in";
    case "-":
      return "out";
    case "0":
      return "reset";
    default:
      return undefined;
  }
}

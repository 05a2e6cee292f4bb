import { useEffect } from "react";
import { usePreferences } from "../preferences/usePreferences";
import { defaultZoom, zoomAfter, zoomKeyOf } from "../preferences/zoom";

// Keys the window answers itself (the application's window handles them
// before the page sees them); a browser passes them on, and here they stop.
const isWindowKey = (event: KeyboardEvent) =>
  event.key === "F11" || (event.ctrlKey && (event.key === "q" || event.key === "Q"));

// The window's keys, for every screen: Ctrl+= / Ctrl++ / Ctrl+- / Ctrl+0
// zoom the page, and neither they nor Ctrl+Q and F11 reach a screen's own
// key handlers (the dictation would type them). Listens on the window before
// the document's listeners.
export function useWindowKeys(): void {
  const { current, setZoom } = usePreferences();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const zoomKey = zoomKeyOf(event);
      if (zoomKey) {
        event.preventDefault();
        event.stopPropagation();
        setZoom(zoomAfter(current().zoom ?? defaultZoom, zoomKey));
      } else if (isWindowKey(event)) {
        event.stopPropagation();
      }
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  }, [current, setZoom]);
}

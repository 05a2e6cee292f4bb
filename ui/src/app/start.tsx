import { createRoot, hydrateRoot, type Root } from "react-dom/client";
import { createBrowserRouter } from "react-router";
import type { Client } from "../client/Client";
import { createQueryClient } from "../client/cachedQueries";
import { App } from "./App";
import { routes } from "./routes";

// Starts the interface in the page's root element. At "/" the root holds the
// first screen as the build rendered it, and the interface takes that markup
// over; elsewhere the page has emptied the root and the interface draws it.
export function start(client: Client): Root {
  const root = document.getElementById("root")!;
  const app = (
    <App client={client} queryClient={createQueryClient()} router={createBrowserRouter(routes)} />
  );
  if (root.hasChildNodes()) return hydrateRoot(root, app);
  const fresh = createRoot(root);
  fresh.render(app);
  return fresh;
}

// The review schedule's kept cards are read once the first screen has been
// drawn, while the study records are still being fetched. The schedule's code
// (the scheduler library with it) loads apart from the first screen's, which
// would otherwise have to be parsed and run before drawing.
export function readScheduleAfterFirstFrame(): void {
  requestAnimationFrame(() =>
    setTimeout(() => void import("../review/schedule").then((m) => m.readScheduledCards()), 0),
  );
}

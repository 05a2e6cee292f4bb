import { createRoot, hydrateRoot, type Root } from "react-dom/client";
import { hashKey, type QueryClient } from "@tanstack/react-query";
import { createBrowserRouter } from "react-router";
import type { Client } from "../client/Client";
import { createQueryClient, diagnoseQueryKey } from "../client/cachedQueries";
import { cardTextKept } from "../review/cardText";
import { afterNextPaint } from "../shell/afterNextPaint";
import { App } from "./App";
import { routes } from "./routes";

// Starts the interface in the page's root element. At "/" the root holds the
// first screen as the build rendered it, and the interface takes that markup
// over; elsewhere the page has emptied the root and the interface draws it.
export function start(client: Client): Root {
  const root = document.getElementById("root")!;
  const queryClient = createQueryClient();
  readScheduleAfterFirstScreen(queryClient);
  const app = (
    <App client={client} queryClient={queryClient} router={createBrowserRouter(routes)} />
  );
  if (root.hasChildNodes()) return hydrateRoot(root, app);
  const fresh = createRoot(root);
  fresh.render(app);
  return fresh;
}

// The review schedule's kept cards are read once the first screen is
// complete: its last piece, the version badge, has had its diagnosis (or its
// failure) and a frame to draw it. Read any earlier, the schedule's code (the
// scheduler library with it, loaded apart from the first screen's) and the
// kept cards would be parsed while the interface takes the first screen over,
// and hold the badge back. With no cards kept (a new learner, or one who has
// not yet opened a screen with due counts) there is nothing to read ahead,
// and the schedule and its worker start with the first due list. The due
// lists read the cards themselves if they are asked for first.
export function readScheduleAfterFirstScreen(queryClient: QueryClient): void {
  const cache = queryClient.getQueryCache();
  const diagnoseHash = hashKey(diagnoseQueryKey);
  const stop = cache.subscribe(({ query }) => {
    if (query.queryHash !== diagnoseHash || query.state.status === "pending") return;
    stop();
    void afterNextPaint().then(async () => {
      if (!cardTextKept()) return;
      const { readScheduledCards } = await import("../review/pageSchedule");
      readScheduledCards();
    });
  });
}

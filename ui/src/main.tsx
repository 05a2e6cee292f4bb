import { createRoot } from "react-dom/client";
import { createBrowserRouter } from "react-router";
import { App } from "./app/App";
import { routes } from "./app/routes";
import { createQueryClient } from "./client/cachedQueries";
import { CommandClient } from "./client/CommandClient";
import "./fonts.css";

createRoot(document.getElementById("root")!).render(
  <App
    client={new CommandClient()}
    queryClient={createQueryClient()}
    router={createBrowserRouter(routes)}
  />,
);

// The review schedule's kept cards are read once the first screen has been
// drawn, while the study records are still being fetched. The schedule's code
// (the scheduler library with it) loads apart from the first script, which
// the first screen would otherwise have to parse and run before drawing.
requestAnimationFrame(() =>
  setTimeout(() => void import("./review/schedule").then((m) => m.readScheduledCards()), 0),
);

import { createRoot } from "react-dom/client";
import { createBrowserRouter } from "react-router";
import { App } from "./app/App";
import { routes } from "./app/routes";
import { createQueryClient } from "./client/cachedQueries";
import { CommandClient } from "./client/CommandClient";
import "./fonts.css";
import { readScheduledCards } from "./review/schedule";

createRoot(document.getElementById("root")!).render(
  <App
    client={new CommandClient()}
    queryClient={createQueryClient()}
    router={createBrowserRouter(routes)}
  />,
);

// The review schedule's kept cards are read once the first render is under
// way, while the study records are still being fetched.
setTimeout(readScheduledCards, 0);

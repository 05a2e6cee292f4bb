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

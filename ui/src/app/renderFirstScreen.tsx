import { renderToString } from "react-dom/server";
import { createMemoryRouter } from "react-router";
import { createQueryClient } from "../client/cachedQueries";
import { StubClient } from "../client/StubClient";
import { App } from "./App";
import { routes } from "./routes";

// The page root as it first draws at "/": the markup and styles that the
// build writes into the page, so that the window shows the first screen
// before the script has loaded; the script then takes the markup over. No
// client call happens while rendering to text (the version badge, whose
// diagnosis is fetched once the script runs, draws nothing yet).
export function renderFirstScreen(): string {
  return renderToString(
    <App
      client={new StubClient()}
      queryClient={createQueryClient()}
      router={createMemoryRouter(routes, { initialEntries: ["/"] })}
    />,
  );
}

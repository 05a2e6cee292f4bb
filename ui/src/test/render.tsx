import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { createMemoryRouter, type RouteObject, RouterProvider } from "react-router";
import { Providers } from "../app/Providers";
import { createQueryClient } from "../client/cachedQueries";
import type { Client } from "../client/Client";
import { fakeClient } from "./fakes";

export interface RenderOptions {
  path?: string;
  client?: Client;
  // The route table to use; without it `ui` is shown at every path.
  routes?: RouteObject[];
}

// Renders through the application's providers and a memory router.
export function renderWithProviders(ui: ReactElement | null, options: RenderOptions = {}) {
  const client = options.client ?? fakeClient();
  const queryClient = createQueryClient();
  const router = createMemoryRouter(options.routes ?? [{ path: "*", element: ui }], {
    initialEntries: [options.path ?? "/"],
  });
  const result = render(
    <Providers client={client} queryClient={queryClient}>
      <RouterProvider router={router} />
    </Providers>,
  );
  return { ...result, router, queryClient, client };
}

import type { QueryClient } from "@tanstack/react-query";
import { type DataRouter, RouterProvider } from "react-router";
import type { Client } from "../client/Client";
import { AppTheme } from "../shell/AppTheme";
import { useWindowKeys } from "../shell/useWindowKeys";
import { VersionBadge } from "../shell/VersionBadge";
import { Providers } from "./Providers";

// The window's keys, for every screen.
function WindowKeys() {
  useWindowKeys();
  return null;
}

// The page root: the providers, the theme with the baseline style sheet, the
// router and, beside it, the version badge.
export function App({
  client,
  queryClient,
  router,
}: {
  client: Client;
  queryClient: QueryClient;
  router: DataRouter;
}) {
  return (
    <Providers client={client} queryClient={queryClient}>
      <AppTheme>
        <WindowKeys />
        <RouterProvider router={router} />
        <VersionBadge />
      </AppTheme>
    </Providers>
  );
}

import CssBaseline from "@mui/material/CssBaseline";
import type { QueryClient } from "@tanstack/react-query";
import { type DataRouter, RouterProvider } from "react-router";
import type { Client } from "../client/Client";
import { VersionBadge } from "../shell/VersionBadge";
import { Providers } from "./Providers";

// The page root: the baseline style sheet beside the providers, which hold the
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
    <>
      <CssBaseline />
      <Providers client={client} queryClient={queryClient}>
        <RouterProvider router={router} />
        <VersionBadge />
      </Providers>
    </>
  );
}

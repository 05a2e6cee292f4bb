import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import type { ReactNode } from "react";
import type { Client } from "../client/Client";
import { ClientProvider } from "../client/ClientContext";
import { LogProvider } from "../client/LogContext";

// The providers every screen relies on, in the application's nesting.
export function Providers({
  client,
  queryClient,
  children,
}: {
  client: Client;
  queryClient: QueryClient;
  children: ReactNode;
}) {
  return (
    <LogProvider>
      <ClientProvider client={client}>
        <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
      </ClientProvider>
    </LogProvider>
  );
}

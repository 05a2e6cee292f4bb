import { createContext, type ReactNode, useContext } from "react";
import type { Client } from "./Client";
import { StubClient } from "./StubClient";

export const ClientContext = createContext<Client>(new StubClient());

export function ClientProvider({ client, children }: { client: Client; children: ReactNode }) {
  return <ClientContext.Provider value={client}>{children}</ClientContext.Provider>;
}

export function useClient(): Client {
  return useContext(ClientContext);
}

import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { fakeClient } from "../test/fakes";
import { ClientProvider, useClient } from "./ClientContext";
import { StubClient } from "./StubClient";

describe("useClient", () => {
  it("gives a StubClient when no client was provided", () => {
    const { result } = renderHook(() => useClient());
    expect(result.current).toBeInstanceOf(StubClient);
  });

  it("gives the provided client", () => {
    const client = fakeClient();
    const { result } = renderHook(() => useClient(), {
      wrapper: ({ children }) => <ClientProvider client={client}>{children}</ClientProvider>,
    });
    expect(result.current).toBe(client);
  });
});

import { type QueryClient, useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import type { Client } from "./Client";
import { useClient } from "./ClientContext";
import { isStudyLogKey, methodQueryKey } from "./queryKeys";
import type {
  CreateLibraryRequest,
  CreateLibraryResponse,
  Empty,
  InsertStudyLogRequest,
  LoadConfigResponse,
  SaveConfigRequest,
} from "./types";

// One write to the backend, and how its success brings the cached reads that
// it changes up to date.
export interface CachedWrite<A, R> {
  write: (client: Client, args: A) => Promise<R>;
  written: (queryClient: QueryClient, args: A, result: R) => void;
}

// Sends a write at once (a caller that counts on the call having been made
// when it returns can) and, once it has succeeded, updates or marks stale
// the cached reads it changed; the promise is the write's result or failure.
// The caller is not drawn again while the write runs.
export function useCachedWrite<A, R>(cachedWrite: CachedWrite<A, R>): (args: A) => Promise<R> {
  const client = useClient();
  const queryClient = useQueryClient();
  return useCallback(
    (args: A) =>
      cachedWrite.write(client, args).then((result) => {
        cachedWrite.written(queryClient, args, result);
        return result;
      }),
    [cachedWrite, client, queryClient],
  );
}

// Saved settings are what the next read of them would give.
export const saveConfigWrite: CachedWrite<SaveConfigRequest, unknown> = {
  write: (client, args) => client.saveConfig(args),
  written: (queryClient, { config }) =>
    queryClient.setQueryData<LoadConfigResponse>(methodQueryKey("loadConfig", {}), { config }),
};

// A new study record changes what every statistics query reads. The screens
// showing them read them afresh whenever they are shown, so the entries are
// only marked stale here, not fetched again at once.
export const insertStudyLogWrite: CachedWrite<InsertStudyLogRequest, unknown> = {
  write: (client, args) => client.insertStudyLog(args),
  written: (queryClient) =>
    void queryClient.invalidateQueries({
      predicate: ({ queryKey }) => isStudyLogKey(queryKey),
      refetchType: "none",
    }),
};

// A new library file changes the library list. The list is read once and
// kept, so the entry is marked stale: the list reads it again when next shown.
export const createLibraryWrite: CachedWrite<CreateLibraryRequest, CreateLibraryResponse> = {
  write: (client, args) => client.createLibrary(args),
  written: (queryClient) =>
    void queryClient.invalidateQueries({
      queryKey: methodQueryKey("loadLibraryFiles", {}),
      refetchType: "none",
    }),
};

// Stopping a creation changes nothing that is cached: the creation's own
// call answers with its failure, and no file is left.
export const cancelLibraryCreationWrite: CachedWrite<Empty, unknown> = {
  write: (client, args) => client.cancelLibraryCreation(args),
  written: () => undefined,
};

import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useMethodQuery } from "../../client/cachedQueries";
import {
  cancelLibraryCreationWrite,
  createLibraryWrite,
  useCachedWrite,
} from "../../client/cachedWrites";
import { failureText } from "../../client/failureText";
import { useLog } from "../../client/LogContext";
import { methodQueryKey } from "../../client/queryKeys";
import type { CreateLibraryRequest, LibraryCreationProgress } from "../../client/types";

// How often the progress of a running creation is read.
export const progressIntervalMs = 250;

const progressKey = methodQueryKey("libraryCreationProgress", {});

export interface LibraryCreation {
  creating: boolean;
  cancelling: boolean;
  // What went wrong with the last creation or cancel, as a line to show.
  failure?: string;
  // The last creation ended because the learner cancelled it.
  cancelled: boolean;
  // The running creation's progress, once read.
  progress?: LibraryCreationProgress;
  create(request: CreateLibraryRequest): void;
  cancel(): void;
}

// Creates a library and then goes back to the library list, which reads the
// list again. While a library with recordings is made its progress is read
// every `progressIntervalMs`, and the learner can cancel it.
export function useLibraryCreation(): LibraryCreation {
  const navigate = useNavigate();
  const log = useLog();
  const queryClient = useQueryClient();
  const createLibrary = useCachedWrite(createLibraryWrite);
  const cancelCreation = useCachedWrite(cancelLibraryCreationWrite);
  const [creating, setCreating] = useState(false);
  // Only a library with recordings takes long enough to show its progress.
  const [withRecordings, setWithRecordings] = useState(false);
  const [cancelling, setCancelling] = useState(false);
  const [failure, setFailure] = useState<string>();
  const [cancelled, setCancelled] = useState(false);
  const cancelAsked = useRef(false);
  // A creation that ends after the learner has left this screen does not
  // take them back to the list.
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const progress = useMethodQuery(
    "libraryCreationProgress",
    {},
    {
      enabled: creating && withRecordings,
      refetchInterval: progressIntervalMs,
      staleTime: 0,
      refetchOnMount: "always",
      refetchOnWindowFocus: false,
      refetchOnReconnect: false,
    },
  );

  const create = (request: CreateLibraryRequest) => {
    // The last creation's final figures are not this one's.
    queryClient.removeQueries({ queryKey: progressKey });
    cancelAsked.current = false;
    setCreating(true);
    setWithRecordings(request.mediaPath !== null);
    setFailure(undefined);
    setCancelled(false);
    createLibrary(request).then(
      () => {
        if (shown.current) void navigate("/local_library");
      },
      (error: unknown) => {
        setCreating(false);
        setCancelling(false);
        if (cancelAsked.current) {
          setCancelled(true);
        } else {
          log.error(error);
          setFailure(`ライブラリを作れませんでした: ${failureText(error)}`);
        }
      },
    );
  };

  const cancel = () => {
    cancelAsked.current = true;
    setCancelling(true);
    cancelCreation({}).catch((error: unknown) => {
      log.error(error);
      cancelAsked.current = false;
      setCancelling(false);
      setFailure(`キャンセルできませんでした: ${failureText(error)}`);
    });
  };

  return {
    creating,
    cancelling,
    failure,
    cancelled,
    progress: creating && withRecordings ? progress.data : undefined,
    create,
    cancel,
  };
}

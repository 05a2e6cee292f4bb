import type { Invoke } from "../client/bridge";
import type { Client } from "../client/Client";
import { clientFromTable } from "../client/methodTable";
import { studyLogClient } from "./studyLog";

// Calls that a test did not announce. The suite's afterEach fails the test
// when any were made, so a screen calling the backend unexpectedly is caught
// even when it swallows the rejection.
export const unexpectedCalls: string[] = [];

export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface FakeBridge {
  invoke: Invoke;
  calls: { command: string; args: Record<string, unknown> }[];
}

// A bridge that answers the commands it was told about: a handler's value
// resolves the call, a thrown value rejects it as it stands.
export function fakeBridge(handlers: Record<string, CommandHandler>): FakeBridge {
  const calls: FakeBridge["calls"] = [];
  const invoke: Invoke = (command, args) => {
    const record = args as Record<string, unknown>;
    calls.push({ command, args: record });
    const handler = handlers[command];
    if (!handler) {
      unexpectedCalls.push(`bridge: ${command} ${JSON.stringify(args)}`);
      return Promise.reject(`Command ${command} not found`);
    }
    try {
      return Promise.resolve(handler(record));
    } catch (failure) {
      return Promise.reject(failure);
    }
  };
  return { invoke, calls };
}

// Answers that many screens' tests name: the study log holds no records
// (the review schedule's reads, the study calendar's day counts and the weak
// words' mistakes), the library folder holds no libraries, and the stored
// preferences are the defaults.
export const noStudyRecords: Pick<
  Client,
  | "fetchReviewLogSignature"
  | "fetchReviewRecords"
  | "fetchReviewRecordPage"
  | "fetchStudyDayCounts"
  | "fetchRecentMistakePositions"
> = {
  ...studyLogClient([]),
  fetchStudyDayCounts: () => Promise.resolve([]),
  fetchRecentMistakePositions: () => Promise.resolve([]),
};

export const noLibraries: Pick<Client, "loadLibraryFiles"> = {
  loadLibraryFiles: () => Promise.resolve({ libraryWithMetas: [], warnings: [] }),
};

export const defaultStoredPreferences: Pick<Client, "loadPreferences"> = {
  loadPreferences: () => Promise.resolve({ preferences: { playbackRate: 1.0, dailyGoal: 20 } }),
};

// A client with the given methods; any other method records an unexpected
// call and rejects.
export function fakeClient(methods: Partial<Client> = {}): Client {
  return clientFromTable(
    (name) =>
      methods[name] ??
      ((args: unknown) => {
        unexpectedCalls.push(`client: ${name} ${JSON.stringify(args)}`);
        return Promise.reject(new Error(`unexpected call of ${name}`));
      }),
  );
}

import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { fakeClient } from "../test/fakes";
import { renderWithProviders } from "../test/render";
import {
  type CachedWrite,
  createLibraryWrite,
  insertStudyLogWrite,
  saveConfigWrite,
  useCachedWrite,
} from "./cachedWrites";
import type { Client } from "./Client";
import { methodQueryKey } from "./queryKeys";

// Renders nothing; hands out the write as the hook made it.
function renderWrite<A, R>(write: CachedWrite<A, R>, methods: Partial<Client>) {
  let run: ((args: A) => Promise<R>) | undefined;
  function Probe() {
    run = useCachedWrite(write);
    return null;
  }
  const rendered = renderWithProviders(<Probe />, { client: fakeClient(methods) });
  return { ...rendered, run: (args: A) => act(() => run!(args)) };
}

const config = { libraryRootPath: "/l", voiceId: "fake/alice" };
const configKey = methodQueryKey("loadConfig", {});

describe("cached writes", () => {
  it("a saved setting is what the cached settings hold", async () => {
    const { queryClient, run } = renderWrite(saveConfigWrite, {
      saveConfig: vi.fn().mockResolvedValue({}),
    });
    queryClient.setQueryData(configKey, { config: { libraryRootPath: "/old" } });
    await run({ config });
    expect(queryClient.getQueryData(configKey)).toEqual({ config });
  });

  it("a failed save leaves the cached settings and passes the failure on", async () => {
    const failure = { name: "Generic", message: "failed to save settings" };
    const { queryClient, run } = renderWrite(saveConfigWrite, {
      saveConfig: () => Promise.reject(failure),
    });
    queryClient.setQueryData(configKey, { config: { libraryRootPath: "/old" } });
    await expect(run({ config })).rejects.toBe(failure);
    expect(queryClient.getQueryData(configKey)).toEqual({ config: { libraryRootPath: "/old" } });
  });

  it("a study record marks what the statistics queries read stale, without reading it again", async () => {
    const insertStudyLog = vi.fn().mockResolvedValue({});
    const { queryClient, run } = renderWrite(insertStudyLogWrite, { insertStudyLog });
    const keys = {
      summary: methodQueryKey("fetchStudyLogFileSummary", { filePath: "a.yaml" }),
      dueTimes: methodQueryKey("fetchReviewRecords", {}),
      libraries: methodQueryKey("loadLibraryFiles", {}),
      diagnosis: methodQueryKey("diagnose", {}),
    };
    for (const key of Object.values(keys)) queryClient.setQueryData(key, []);

    await run({
      filePath: "/l/a.yaml",
      sentenceId: "s1",
      audioCount: 0,
      hintCount: 0,
      durationMs: 1000,
      createdAt: 1715300000000,
    });

    const stale = (key: readonly unknown[]) => queryClient.getQueryState(key)?.isInvalidated;
    expect(stale(keys.summary)).toBe(true);
    expect(stale(keys.dueTimes)).toBe(true);
    expect(stale(keys.libraries)).toBe(false);
    expect(stale(keys.diagnosis)).toBe(false);
    expect(queryClient.isFetching()).toBe(0);
  });

  it("a new library marks the cached library list stale, and nothing else", async () => {
    const createLibrary = vi.fn().mockResolvedValue({ path: "/l/Talk.quillora.yaml" });
    const { queryClient, run } = renderWrite(createLibraryWrite, { createLibrary });
    const keys = {
      libraries: methodQueryKey("loadLibraryFiles", {}),
      summary: methodQueryKey("fetchStudyLogFileSummary", { filePath: "a.yaml" }),
    };
    for (const key of Object.values(keys)) queryClient.setQueryData(key, []);

    const request = {
      title: "Talk",
      sentences: [{ text: "Hi.", translation: "" }],
      mediaPath: null,
    };
    await expect(run(request)).resolves.toEqual({ path: "/l/Talk.quillora.yaml" });

    expect(createLibrary).toHaveBeenCalledWith(request);
    const stale = (key: readonly unknown[]) => queryClient.getQueryState(key)?.isInvalidated;
    expect(stale(keys.libraries)).toBe(true);
    expect(stale(keys.summary)).toBe(false);
  });

  it("a failed creation leaves the library list as it was", async () => {
    const failure = { name: "Generic", message: "a library is already being created" };
    const { queryClient, run } = renderWrite(createLibraryWrite, {
      createLibrary: () => Promise.reject(failure),
    });
    const libraries = methodQueryKey("loadLibraryFiles", {});
    queryClient.setQueryData(libraries, []);
    await expect(run({ title: "T", sentences: [], mediaPath: null })).rejects.toBe(failure);
    expect(queryClient.getQueryState(libraries)?.isInvalidated).toBe(false);
  });
});

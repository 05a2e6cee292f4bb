import { focusManager } from "@tanstack/react-query";
import { act, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { fakeClient } from "../test/fakes";
import { renderWithProviders } from "../test/render";
import {
  type FetchOptions,
  liveFetchOptions,
  staticFetchOptions,
  useDiagnose,
  useLibraryFiles,
  useStudyLogDailySummaries,
  useStudyLogFileSummary,
  useStudyLogFileSummaryDailyStack,
  useStudyLogSentenceSummaries,
  useTotalStudyLogSummary,
} from "./cachedQueries";
import type { Client } from "./Client";

// Shows the diagnosis version (or its failure) and can be hidden and shown
// again, as a screen is when the learner leaves and comes back.
function Toggle({ options }: { options: FetchOptions }) {
  const [shown, setShown] = useState(true);
  return (
    <>
      <button onClick={() => setShown((s) => !s)}>toggle</button>
      {shown && <Version options={options} />}
    </>
  );
}

function Version({ options }: { options: FetchOptions }) {
  const { data, error, isLoading } = useDiagnose(options);
  if (isLoading) return <p>loading</p>;
  if (error) return <p>failed: {(error as { message: string }).message}</p>;
  return <p>version {data?.version}</p>;
}

const diagnosis = (version: string) => ({
  version,
  ttsFeature: {} as never,
  ttsVoices: [],
});

function toggle() {
  act(() => screen.getByRole("button", { name: "toggle" }).click());
}

describe("cached query options", () => {
  it("static: a shown-again screen reuses the cached result", async () => {
    const diagnose = vi.fn().mockResolvedValue(diagnosis("0.38.0"));
    renderWithProviders(<Toggle options={staticFetchOptions} />, {
      client: fakeClient({ diagnose }),
    });
    expect(await screen.findByText("version 0.38.0")).toBeInTheDocument();

    toggle();
    toggle();

    expect(screen.getByText("version 0.38.0")).toBeInTheDocument();
    expect(diagnose).toHaveBeenCalledTimes(1);
  });

  it("static: a failure is not a result, so showing again fetches again", async () => {
    const diagnose = vi
      .fn()
      .mockRejectedValueOnce({ name: "Generic", message: "down" })
      .mockResolvedValueOnce(diagnosis("0.38.0"));
    renderWithProviders(<Toggle options={staticFetchOptions} />, {
      client: fakeClient({ diagnose }),
    });
    expect(await screen.findByText("failed: down")).toBeInTheDocument();

    toggle();
    toggle();

    expect(await screen.findByText("version 0.38.0")).toBeInTheDocument();
    expect(diagnose).toHaveBeenCalledTimes(2);
  });

  it("live: a shown-again screen shows the cached result while it refetches", async () => {
    let resolveSecond: (value: unknown) => void = () => {};
    const diagnose = vi
      .fn()
      .mockResolvedValueOnce(diagnosis("1"))
      .mockReturnValueOnce(new Promise((resolve) => (resolveSecond = resolve)));
    renderWithProviders(<Toggle options={liveFetchOptions} />, {
      client: fakeClient({ diagnose }),
    });
    expect(await screen.findByText("version 1")).toBeInTheDocument();

    toggle();
    toggle();

    expect(screen.getByText("version 1")).toBeInTheDocument();
    expect(diagnose).toHaveBeenCalledTimes(2);
    act(() => resolveSecond(diagnosis("2")));
    expect(await screen.findByText("version 2")).toBeInTheDocument();
  });

  it.each([
    ["static", staticFetchOptions, 1],
    ["live", liveFetchOptions, 2],
    ["empty (version badge)", {}, 2],
  ])("%s: regaining window focus fetches %i time(s) in all", async (_name, options, calls) => {
    const diagnose = vi.fn().mockResolvedValue(diagnosis("0.38.0"));
    renderWithProviders(<Version options={options} />, { client: fakeClient({ diagnose }) });
    expect(await screen.findByText("version 0.38.0")).toBeInTheDocument();

    try {
      act(() => {
        focusManager.setFocused(false);
        focusManager.setFocused(true);
      });
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
      await waitFor(() => expect(diagnose).toHaveBeenCalledTimes(calls));
    } finally {
      focusManager.setFocused(undefined);
    }
  });

  it("shares one request between two users of a key", async () => {
    const diagnose = vi.fn().mockResolvedValue(diagnosis("0.38.0"));
    renderWithProviders(
      <>
        <Version options={staticFetchOptions} />
        <Version options={{}} />
      </>,
      { client: fakeClient({ diagnose }) },
    );
    expect(await screen.findAllByText("version 0.38.0")).toHaveLength(2);
    expect(diagnose).toHaveBeenCalledTimes(1);
  });
});

describe("cached query hooks", () => {
  function Probe({ use }: { use: () => { data?: unknown } }) {
    const { data } = use();
    return <p>{data === undefined ? "none" : "ready"}</p>;
  }

  it.each<[string, () => { data?: unknown }, keyof Client, unknown, unknown[]]>([
    ["useLibraryFiles", () => useLibraryFiles(), "loadLibraryFiles", {}, ["load_library_files"]],
    [
      "useStudyLogSentenceSummaries",
      () => useStudyLogSentenceSummaries("a.quillora.zip"),
      "fetchStudyLogSentenceSummaries",
      { filePath: "a.quillora.zip" },
      ["fetch_study_log_sentence_summaries", "a.quillora.zip"],
    ],
    [
      "useStudyLogFileSummary",
      () => useStudyLogFileSummary("a.quillora.zip"),
      "fetchStudyLogFileSummary",
      { filePath: "a.quillora.zip" },
      ["fetch_study_log_file_summary", "a.quillora.zip"],
    ],
    [
      "useStudyLogFileSummaryDailyStack",
      () => useStudyLogFileSummaryDailyStack("a.quillora.zip", "2024-05-01", "2024-05-08"),
      "fetchStudyLogFileSummaryDailyStack",
      { filePath: "a.quillora.zip", fromDate: "2024-05-01", toDate: "2024-05-08" },
      ["fetch_study_log_file_summary_daily_stack", "a.quillora.zip", "2024-05-01", "2024-05-08"],
    ],
    [
      "useTotalStudyLogSummary",
      () => useTotalStudyLogSummary(),
      "fetchTotalStudyLogSummary",
      {},
      ["fetch_total_study_log_summary"],
    ],
    [
      "useStudyLogDailySummaries",
      () => useStudyLogDailySummaries("2024-05-01", "2024-05-08"),
      "fetchStudyLogDailySummaries",
      { fromDate: "2024-05-01", toDate: "2024-05-08" },
      ["fetch_study_log_daily_summaries"],
    ],
    ["useDiagnose", () => useDiagnose(), "diagnose", {}, ["diagnose"]],
  ])("%s calls %s with %j under the key %j", async (_hook, use, method, args, key) => {
    const call = vi.fn().mockResolvedValue([]);
    const { queryClient } = renderWithProviders(<Probe use={use} />, {
      client: fakeClient({ [method]: call }),
    });
    expect(await screen.findByText("ready")).toBeInTheDocument();
    expect(call).toHaveBeenCalledWith(args);
    expect(
      queryClient
        .getQueryCache()
        .getAll()
        .map((q) => q.queryKey),
    ).toEqual([key]);
  });

  it("keeps one daily-summary entry whatever the range", async () => {
    const fetchStudyLogDailySummaries = vi.fn().mockResolvedValue([]);
    function TwoRanges() {
      useStudyLogDailySummaries("2024-05-01", "2024-05-08");
      useStudyLogDailySummaries("2024-05-02", "2024-05-09");
      return null;
    }
    const { queryClient } = renderWithProviders(<TwoRanges />, {
      client: fakeClient({ fetchStudyLogDailySummaries }),
    });
    await waitFor(() => expect(fetchStudyLogDailySummaries).toHaveBeenCalled());
    expect(queryClient.getQueryCache().getAll()).toHaveLength(1);
    expect(fetchStudyLogDailySummaries).toHaveBeenCalledTimes(1);
  });
});

import { describe, expect, it, vi } from "vitest";
import { fakeBridge } from "../test/fakes";
import { CommandClient } from "./CommandClient";
import { recordRows } from "./recordColumns";
import { packedRecordAnswer } from "../test/studyLog";

const templates = {
  fetch_study_log_file_summary:
    "SELECT 1 AS completedSentenceCount FROM study_logs WHERE file_path = {{filePath}}",
  fetch_total_study_log_summary: "SELECT count(*) AS sentenceCount FROM study_logs",
};

describe("command methods", () => {
  it("sends the request under req with snake_case keys and converts the result", async () => {
    const bridge = fakeBridge({
      load_config: () => ({ config: { library_root_path: "/home/u/quillora", voice_id: null } }),
      save_config: () => ({}),
    });
    const client = new CommandClient(bridge.invoke, templates);

    const loaded = await client.loadConfig({});
    await client.saveConfig({ config: { libraryRootPath: "/x/My_Dir", voiceId: "v1" } });

    expect(loaded).toEqual({ config: { libraryRootPath: "/home/u/quillora", voiceId: null } });
    expect(bridge.calls).toEqual([
      { command: "load_config", args: { req: {} } },
      {
        command: "save_config",
        args: { req: { config: { library_root_path: "/x/My_Dir", voice_id: "v1" } } },
      },
    ]);
    expect(console.log).toHaveBeenCalledWith("load_config", {});
    expect(console.log).toHaveBeenCalledWith("load_config response", loaded);
  });

  it.each([
    ["a backend record", { name: "Generic", message: "failed to read config: Io(...)" }],
    ["a bridge refusal string", "Command return_error not found"],
  ])("rejects with %s exactly as it came and logs it as an error", async (_what, failure) => {
    const bridge = fakeBridge({
      return_error: () => {
        throw failure;
      },
    });
    const client = new CommandClient(bridge.invoke, templates);

    const rejection = await client.returnError({}).catch((value: unknown) => value);

    expect(rejection).toBe(failure);
    expect(console.error).toHaveBeenCalledWith("return_error error", failure);
  });

  it("turns a bridge that throws at once into a rejection", async () => {
    const client = new CommandClient(() => {
      throw new Error("no bridge");
    }, templates);
    await expect(client.diagnose({})).rejects.toThrow("no bridge");
  });

  it("reads the page's bridge at call time", async () => {
    const invoke = vi.fn(() => Promise.resolve({ version: "0.38.0" }));
    window.__QUILLORA__ = { invoke };
    try {
      await expect(new CommandClient().diagnose({})).resolves.toEqual({ version: "0.38.0" });
      expect(invoke).toHaveBeenCalledWith("diagnose", { req: {} }, undefined);
    } finally {
      delete window.__QUILLORA__;
    }
    await expect(new CommandClient().diagnose({})).rejects.toThrow(/bridge/);
  });

  it("calls toggle_devtools without the request wrapper and without logging", async () => {
    const bridge = fakeBridge({ toggle_devtools: () => null });
    const client = new CommandClient(bridge.invoke, templates);

    await expect(client.toggleDevtools()).resolves.toBeNull();

    expect(bridge.calls).toEqual([{ command: "toggle_devtools", args: {} }]);
    expect(console.log).not.toHaveBeenCalled();
  });
});

describe("query methods", () => {
  it("renders the template and sends the text to fetch_rows_by_query", async () => {
    const bridge = fakeBridge({
      fetch_rows_by_query: () => [{ completedSentenceCount: 1, studying_count: 2 }],
    });
    const client = new CommandClient(bridge.invoke, templates);

    const rows = await client.fetchStudyLogFileSummary({ filePath: "Tom's.quillora.yaml" });

    const sql =
      "SELECT 1 AS completedSentenceCount FROM study_logs WHERE file_path = 'Tom''s.quillora.yaml'";
    expect(bridge.calls).toEqual([{ command: "fetch_rows_by_query", args: { req: { sql } } }]);
    expect(rows).toEqual([{ completedSentenceCount: 1, studyingCount: 2 }]);
    expect(console.log).toHaveBeenCalledWith("fetch_study_log_file_summary", sql, {
      filePath: "Tom's.quillora.yaml",
    });
  });

  it("logs the rows of a statistics query, and only the number of the study log's records", async () => {
    const record = {
      id: 3,
      filePath: "a.yaml",
      sentenceId: "s1",
      hintCount: 0,
      audioCount: 0,
      durationMs: 900,
      createdAt: 5,
    };
    const bridge = fakeBridge({
      fetch_rows_by_query: () => packedRecordAnswer([record, { ...record, id: 4 }]),
    });
    const client = new CommandClient(bridge.invoke, {
      ...templates,
      fetch_review_record_page: "SELECT {{afterAt}} {{afterId}} {{lastId}} {{perRead}}",
    });

    const summary = await client.fetchStudyLogFileSummary({ filePath: "a.yaml" });
    const part = await client.fetchReviewRecordPage({
      afterAt: 0,
      afterId: 0,
      lastId: 9,
      perRead: 2,
    });

    expect(recordRows(part)).toEqual([
      expect.objectContaining({ id: 3, filePath: "a.yaml", sentenceId: "s1" }),
      expect.objectContaining({ id: 4, filePath: "a.yaml", sentenceId: "s1" }),
    ]);
    expect(
      vi.mocked(console.log).mock.calls.filter(([text]) => text !== "fetch_rows_by_query"),
    ).toEqual([
      ["fetch_study_log_file_summary", expect.any(String), { filePath: "a.yaml" }],
      ["fetch_rows_by_query response", summary],
      ["fetch_review_record_page", expect.any(String), expect.any(Object)],
      ["fetch_rows_by_query response", { rows: 2 }],
    ]);
  });

  it("passes a failure of fetch_rows_by_query on unchanged", async () => {
    const failure = { name: "Generic", message: "failed to fetch record: syntax error" };
    const bridge = fakeBridge({
      fetch_rows_by_query: () => {
        throw failure;
      },
    });
    const client = new CommandClient(bridge.invoke, templates);

    await expect(client.fetchTotalStudyLogSummary({})).rejects.toBe(failure);
    expect(console.error).toHaveBeenCalledWith("fetch_rows_by_query error", failure);
  });

  it("rejects without calling the bridge when the query has no template", async () => {
    const bridge = fakeBridge({});
    const client = new CommandClient(bridge.invoke, templates);

    await expect(
      client.fetchStudyLogDailySummaries({ fromDate: "2024-05-01", toDate: "2024-05-08" }),
    ).rejects.toThrow(/fetch_study_log_daily_summaries/);
    expect(bridge.calls).toEqual([]);
  });
});

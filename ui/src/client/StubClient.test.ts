import { describe, expect, it } from "vitest";
import type { Client } from "./Client";
import { StubClient } from "./StubClient";

describe("StubClient", () => {
  it.each<[keyof Client, string]>([
    ["diagnose", "diagnose"],
    ["loadConfig", "load_config"],
    ["saveConfig", "save_config"],
    ["loadLibraryFiles", "load_library_files"],
    ["listVoices", "list_voices"],
    ["speak", "speak"],
    ["play", "play"],
    ["insertStudyLog", "insert_study_log"],
    ["searchInDictionary", "search_in_dictionary"],
    ["revealLibraryDirectory", "reveal_library_directory"],
    ["returnError", "return_error"],
    ["fetchStudyLogSentenceSummaries", "fetch_study_log_sentence_summaries"],
    ["fetchStudyLogFileSummary", "fetch_study_log_file_summary"],
    ["fetchStudyLogFileSummaryDailyStack", "fetch_study_log_file_summary_daily_stack"],
    ["fetchStudyLogDailySummaries", "fetch_study_log_daily_summaries"],
    ["fetchTotalStudyLogSummary", "fetch_total_study_log_summary"],
  ])("%s logs %s and fails", async (method, name) => {
    const call = new StubClient()[method] as (args: object) => Promise<unknown>;
    await expect(call({ filePath: "x" })).rejects.toThrow("Method not implemented.");
    expect(console.log).toHaveBeenCalledWith(name, { filePath: "x" });
  });

  it("throws at once from toggleDevtools", () => {
    expect(() => new StubClient().toggleDevtools()).toThrow("Method not implemented.");
  });

  it("replaces methods through chained builders", async () => {
    const rows = [{ sentenceId: "s1", isCompleted: 1, isStudying: 0, createdAt: 5 }];
    const client = new StubClient()
      .withFetchStudyLogSentenceSummaries(() => Promise.resolve(rows))
      .withDiagnose(() =>
        Promise.resolve({ version: "0.38.0", ttsFeature: {} as never, ttsVoices: [] }),
      )
      .withSpeak(() => Promise.resolve(null));

    await expect(client.fetchStudyLogSentenceSummaries({ filePath: "a" })).resolves.toBe(rows);
    await expect(client.diagnose({})).resolves.toMatchObject({ version: "0.38.0" });
    await expect(client.speak({ text: "hi" })).resolves.toBeNull();
    await expect(client.play({ libraryPath: "a", sentenceId: "b" })).rejects.toThrow(
      "Method not implemented.",
    );
  });
});

import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Client } from "../../client/Client";
import type { Config, Voice } from "../../client/types";
import { defaultStoredPreferences, fakeClient } from "../../test/fakes";
import { renderWithProviders } from "../../test/render";
import { SettingsScreen } from "./SettingsScreen";

const voices: Voice[] = [
  { id: "fake/alice", name: "Alice", language: "en-US", gender: "Female" },
  { id: "fake/robin", name: "Robin", language: "en-GB", gender: null },
  { id: "fake/kenji", name: "Kenji", language: "ja-JP", gender: "" },
];

const loaded: Config = { libraryRootPath: "/home/u/quillora", voiceId: null };

function settingsClient(methods: Partial<Client> = {}) {
  return fakeClient({
    ...defaultStoredPreferences,
    loadConfig: vi.fn().mockResolvedValue({ config: loaded }),
    listVoices: vi.fn().mockResolvedValue({ voices }),
    listBackups: vi.fn().mockResolvedValue({ backups: [] }),
    ...methods,
  });
}

async function renderSettings(client: Client = settingsClient()) {
  const routes = [
    { path: "/config", element: <SettingsScreen /> },
    { path: "*", element: <p>elsewhere</p> },
  ];
  const rendered = renderWithProviders(null, { routes, path: "/config", client });
  await screen.findByRole("heading", { name: "設定", ...quick });
  return rendered;
}

// Role queries skip the visibility check (`hidden: true`): it reads the
// computed style of every element, seconds per test over the MUI form.
const quick = { hidden: true } as const;

const saveButton = () => screen.getByRole("button", { name: "Save", ...quick });
const pathField = () => screen.getByRole("textbox", { name: "ライブラリディレクトリ", ...quick });

// The drop-down lists in the order shown: the voice, then the theme.
const voiceList = () => screen.getAllByRole("combobox", quick)[0];
const themeList = () => screen.getAllByRole("combobox", quick)[1];

async function chooseFrom(list: HTMLElement, label: string) {
  await userEvent.click(list);
  await userEvent.click(
    within(screen.getByRole("listbox", quick)).getByRole("option", { name: label, ...quick }),
  );
}

const chooseVoice = (label: string) => chooseFrom(voiceList(), label);

afterEach(() => {
  delete window.__QUILLORA__;
});

// Opening MUI's select menu in jsdom takes about a second on a loaded machine.
describe("SettingsScreen", { timeout: 15_000 }, () => {
  it("shows the loaded settings and the voices with and without a gender", async () => {
    await renderSettings();

    expect(pathField()).toHaveValue("/home/u/quillora");
    expect(saveButton()).toBeDisabled();
    await userEvent.click(voiceList());
    const options = within(screen.getByRole("listbox", quick)).getAllByRole("option", quick);
    expect(options.map((option) => option.textContent)).toEqual([
      "Alice (en-US / Female)",
      "Robin (en-GB )",
      "Kenji (ja-JP )",
    ]);
    expect(console.info).toHaveBeenCalledWith({ voices });
  });

  it("marks the voice that speaks while none is chosen as recommended", async () => {
    const listed = { voices, defaultVoiceId: "fake/robin" };
    await renderSettings(settingsClient({ listVoices: vi.fn().mockResolvedValue(listed) }));

    await userEvent.click(voiceList());
    const options = within(screen.getByRole("listbox", quick)).getAllByRole("option", quick);
    expect(options.map((option) => option.textContent)).toEqual([
      "Alice (en-US / Female)",
      "Robin (en-GB )おすすめ",
      "Kenji (ja-JP )",
    ]);
    expect(console.info).toHaveBeenCalledWith(listed);
  });

  it("enables Save only while the edited record differs from the saved one", async () => {
    await renderSettings(
      settingsClient({
        loadConfig: vi.fn().mockResolvedValue({ config: { ...loaded, voiceId: "fake/robin" } }),
      }),
    );

    await chooseVoice("Alice (en-US / Female)");
    expect(saveButton()).toBeEnabled();
    await chooseVoice("Robin (en-GB )");
    expect(saveButton()).toBeDisabled();

    await userEvent.type(pathField(), "2");
    expect(saveButton()).toBeEnabled();
    await userEvent.type(pathField(), "{Backspace}");
    expect(saveButton()).toBeDisabled();
  });

  it("saves the whole edited record and disables Save again", async () => {
    const saveConfig = vi.fn().mockResolvedValue({});
    await renderSettings(settingsClient({ saveConfig }));

    await userEvent.clear(pathField());
    await chooseVoice("Kenji (ja-JP )");
    await userEvent.click(saveButton());

    expect(saveConfig).toHaveBeenCalledWith({
      config: { libraryRootPath: "", voiceId: "fake/kenji" },
    });
    await vi.waitFor(() => expect(saveButton()).toBeDisabled());
    expect(pathField()).toHaveValue("");
    expect(console.info).toHaveBeenCalledWith({});
  });

  it("keeps Save enabled and logs the error when saving fails", async () => {
    const failure = { name: "Generic", message: "failed to save settings into /x: Io(...)" };
    const saveConfig = vi.fn().mockRejectedValue(failure);
    await renderSettings(settingsClient({ saveConfig }));

    await userEvent.type(pathField(), "/more");
    await userEvent.click(saveButton());

    await vi.waitFor(() => expect(console.error).toHaveBeenCalledWith(failure));
    expect(saveButton()).toBeEnabled();
    expect(pathField()).toHaveValue("/home/u/quillora/more");
  });

  it.each([
    ["a chosen folder replaces the path", "/mnt/books", "/mnt/books", true],
    ["a cancelled dialog changes nothing", null, "/home/u/quillora", false],
  ])("変更する: %s", async (_case, answer, shown, enabled) => {
    const invoke = vi.fn().mockResolvedValue(answer);
    window.__QUILLORA__ = { invoke };
    await renderSettings();

    await userEvent.click(screen.getByRole("button", { name: "変更する", ...quick }));

    expect(invoke).toHaveBeenCalledWith(
      "plugin:dialog|open",
      { options: { directory: true, multiple: false } },
      undefined,
    );
    await vi.waitFor(() => expect(pathField()).toHaveValue(shown));
    expect(saveButton().hasAttribute("disabled")).toBe(!enabled);
  });

  it("stays empty when the settings cannot be loaded, and logs why", async () => {
    const failure = { name: "Shell", message: "failed to get config dir" };
    renderWithProviders(<SettingsScreen />, {
      client: settingsClient({ loadConfig: vi.fn().mockRejectedValue(failure) }),
    });

    await vi.waitFor(() => expect(console.error).toHaveBeenCalledWith(failure));
    expect(screen.queryByRole("heading", quick)).not.toBeInTheDocument();
  });

  it("shows the settings with an empty voice list when the voices cannot be listed", async () => {
    const failure = { name: "Generic", message: "failed to list voices" };
    await renderSettings(settingsClient({ listVoices: vi.fn().mockRejectedValue(failure) }));

    await vi.waitFor(() => expect(console.error).toHaveBeenCalledWith(failure));
    await userEvent.click(voiceList());
    expect(within(screen.getByRole("listbox", quick)).queryAllByRole("option", quick)).toEqual([]);
  });

  describe("1日の目標", () => {
    const goalField = () => screen.getByRole("spinbutton", { name: "1日の目標", ...quick });
    const storedPreferences = { playbackRate: 0.8, dailyGoal: 35 };
    const goalClient = (methods: Partial<Client> = {}) =>
      settingsClient({
        loadPreferences: vi.fn().mockResolvedValue({ preferences: storedPreferences }),
        ...methods,
      });

    it.each([
      ["0", "refused", false],
      ["501", "refused", false],
      ["2.5", "refused", false],
      ["-3", "refused", false],
      ["", "refused", false],
      ["1", "accepted", true],
      ["500", "accepted", true],
      ["35", "accepted", false],
    ])("typed as %j: %s, Save enabled %s", async (typed, verdict, enabled) => {
      await renderSettings(goalClient());
      expect(goalField()).toHaveValue(35);
      await userEvent.clear(goalField());
      if (typed) await userEvent.type(goalField(), typed);
      expect(goalField()).toHaveAttribute("aria-invalid", String(verdict === "refused"));
      expect(saveButton().hasAttribute("disabled")).toBe(!enabled);
    });

    it("is saved with the stored speed, alone when only it changed", async () => {
      const savePreferences = vi.fn().mockResolvedValue({});
      await renderSettings(goalClient({ savePreferences }));

      await userEvent.clear(goalField());
      await userEvent.type(goalField(), "120");
      await userEvent.click(saveButton());

      expect(savePreferences).toHaveBeenCalledWith({
        preferences: { playbackRate: 0.8, dailyGoal: 120 },
      });
      await vi.waitFor(() => expect(saveButton()).toBeDisabled());
      expect(goalField()).toHaveValue(120);
    });

    it("saves the settings and the goal with one Save; a failed goal keeps Save enabled", async () => {
      const failure = { name: "Generic", message: "failed to save preferences into /x" };
      const saveConfig = vi.fn().mockResolvedValue({});
      const savePreferences = vi.fn().mockRejectedValue(failure);
      await renderSettings(goalClient({ saveConfig, savePreferences }));

      await userEvent.type(pathField(), "/more");
      await userEvent.clear(goalField());
      await userEvent.type(goalField(), "60");
      await userEvent.click(saveButton());

      expect(saveConfig).toHaveBeenCalledWith({
        config: { libraryRootPath: "/home/u/quillora/more", voiceId: null },
      });
      await vi.waitFor(() => expect(console.error).toHaveBeenCalledWith(failure));
      expect(saveButton()).toBeEnabled();
      expect(goalField()).toHaveValue(60);
    });
  });

  describe("テーマ", () => {
    it("offers the three choices, applies the one chosen at once and saves it with the other preferences", async () => {
      const savePreferences = vi.fn().mockResolvedValue({});
      await renderSettings(
        settingsClient({
          loadPreferences: vi
            .fn()
            .mockResolvedValue({ preferences: { playbackRate: 0.8, dailyGoal: 35, zoom: 1.2 } }),
          savePreferences,
        }),
      );
      expect(themeList()).toHaveTextContent("システムに合わせる");
      await userEvent.click(themeList());
      const options = within(screen.getByRole("listbox", quick)).getAllByRole("option", quick);
      expect(options.map((option) => option.textContent)).toEqual([
        "システムに合わせる",
        "ライト",
        "ダーク",
      ]);
      await userEvent.click(options[2]);
      expect(themeList()).toHaveTextContent("ダーク");
      await vi.waitFor(() =>
        expect(savePreferences).toHaveBeenCalledWith({
          preferences: { playbackRate: 0.8, dailyGoal: 35, zoom: 1.2, theme: "dark" },
        }),
      );
      expect(saveButton()).toBeDisabled();
    });
  });

  it.each([
    ["Back", "/"],
    ["詳細を表示する", "/diagnosis"],
  ])("%s goes to %s", async (button, path) => {
    const { router } = await renderSettings();
    await userEvent.click(screen.getByRole("button", { name: button, ...quick }));
    expect(router.state.location.pathname).toBe(path);
  });

  // Opening MUI's dialog in jsdom takes seconds on a loaded machine.
  describe("学習記録", { timeout: 30_000 }, () => {
    const backup = {
      path: "/home/u/.local/share/com.quillora.app/backups/study-log-2026-12-16.db",
      createdAt: new Date(2026, 11, 16, 21, 5).getTime(),
      recordCount: 42,
      sizeBytes: 20480,
    };
    const dialogAnswer = (answers: Record<string, string | null>) => {
      const invoke = vi.fn((command: string) => Promise.resolve(answers[command] ?? null));
      window.__QUILLORA__ = { invoke };
      return invoke;
    };
    const status = () => screen.findByRole("status", quick);

    it("lists the backups and restores one after asking, then reads everything again", async () => {
      const listBackups = vi.fn().mockResolvedValue({ backups: [backup] });
      const restoreBackup = vi.fn().mockResolvedValue({});
      await renderSettings(settingsClient({ listBackups, restoreBackup }));

      expect(await screen.findByText("2026/12/16 21:05（42件・20.0 KB）")).toBeInTheDocument();
      await userEvent.click(screen.getByRole("button", { name: "この時点に戻す", ...quick }));
      await userEvent.click(await screen.findByRole("button", { name: "戻す", ...quick }));

      expect(restoreBackup).toHaveBeenCalledWith({ path: backup.path });
      expect(await status()).toHaveTextContent("学習記録をこの時点に戻しました");
      await vi.waitFor(() => expect(listBackups).toHaveBeenCalledTimes(2));
    });

    it("shows why a restore was refused", async () => {
      const failure = {
        name: "Generic",
        message: "failed to restore the backup: the study log is damaged (x)",
      };
      await renderSettings(
        settingsClient({
          listBackups: vi.fn().mockResolvedValue({ backups: [backup] }),
          restoreBackup: vi.fn().mockRejectedValue(failure),
        }),
      );
      await userEvent.click(
        await screen.findByRole("button", { name: "この時点に戻す", ...quick }),
      );
      await userEvent.click(await screen.findByRole("button", { name: "戻す", ...quick }));
      expect(await status()).toHaveTextContent(
        "戻せませんでした: failed to restore the backup: the study log is damaged (x)",
      );
    });

    it.each([
      ["書き出す", "backup", /^study-log-\d{4}-\d{2}-\d{2}\.quillora-backup$/],
      ["CSVで書き出す", "csv", /^study-log-\d{4}-\d{2}-\d{2}\.csv$/],
    ])("%s writes to the file chosen in the save dialog", async (button, format, suggested) => {
      const invoke = dialogAnswer({ "plugin:dialog|save": "/out/mine" });
      const exportStudyLog = vi.fn().mockResolvedValue({ recordCount: 7 });
      await renderSettings(settingsClient({ exportStudyLog }));

      await userEvent.click(screen.getByRole("button", { name: button, ...quick }));

      expect(await status()).toHaveTextContent("7件の記録を書き出しました: /out/mine");
      expect(exportStudyLog).toHaveBeenCalledWith({ path: "/out/mine", format });
      const [, sent] = invoke.mock.calls[0] as unknown as [
        string,
        { options: { defaultPath: string } },
      ];
      expect(sent.options.defaultPath).toMatch(suggested);
    });

    it("does nothing when the save dialog is cancelled", async () => {
      dialogAnswer({});
      const exportStudyLog = vi.fn();
      await renderSettings(settingsClient({ exportStudyLog }));
      await userEvent.click(screen.getByRole("button", { name: "書き出す", ...quick }));
      await vi.waitFor(() =>
        expect(screen.getByRole("button", { name: "書き出す", ...quick })).toBeEnabled(),
      );
      expect(exportStudyLog).not.toHaveBeenCalled();
      expect(screen.queryByRole("status", quick)).not.toBeInTheDocument();
    });

    it("imports the chosen file and offers its settings without applying them", async () => {
      const invoke = dialogAnswer({ "plugin:dialog|open": "/in/other.quillora-backup" });
      const offeredConfig = { libraryRootPath: "/other/lib", voiceId: null };
      const importStudyLog = vi.fn().mockResolvedValue({
        added: 3,
        alreadyPresent: 1,
        config: offeredConfig,
        preferences: { playbackRate: 0.8, dailyGoal: 40, phrasePauses: true, repeatCount: 3 },
      });
      const saveConfig = vi.fn().mockResolvedValue({});
      const savePreferences = vi.fn().mockResolvedValue({});
      const loadConfig = vi.fn().mockResolvedValue({ config: loaded });
      await renderSettings(
        settingsClient({ importStudyLog, saveConfig, savePreferences, loadConfig }),
      );

      await userEvent.click(screen.getByRole("button", { name: "取り込む", ...quick }));

      expect(invoke).toHaveBeenCalledWith(
        "plugin:dialog|open",
        { options: { directory: false, multiple: false } },
        undefined,
      );
      expect(await status()).toHaveTextContent(
        "3件の記録を取り込みました（1件はすでにありました）",
      );
      expect(importStudyLog).toHaveBeenCalledWith({ path: "/in/other.quillora-backup" });
      expect(saveConfig).not.toHaveBeenCalled();
      expect(savePreferences).not.toHaveBeenCalled();

      loadConfig.mockResolvedValue({ config: offeredConfig });
      await userEvent.click(screen.getByRole("button", { name: "ファイルの設定を使う", ...quick }));
      await vi.waitFor(() => expect(pathField()).toHaveValue("/other/lib"));
      expect(saveConfig).toHaveBeenCalledWith({ config: offeredConfig });
      expect(savePreferences).toHaveBeenLastCalledWith({
        preferences: { playbackRate: 0.8, dailyGoal: 40, phrasePauses: true, repeatCount: 3 },
      });
    });
  });
});

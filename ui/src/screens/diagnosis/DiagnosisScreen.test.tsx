import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { Client } from "../../client/Client";
import type { DiagnoseResponse } from "../../client/types";
import { ScreenFrame } from "../../shell/ScreenFrame";
import { fakeClient } from "../../test/fakes";
import { renderWithProviders } from "../../test/render";
import { DiagnosisScreen } from "./DiagnosisScreen";

const diagnosis: DiagnoseResponse = {
  version: "0.38.0",
  ttsFeature: {
    getVoice: false,
    isSpeaking: false,
    pitch: true,
    rate: false,
    stop: true,
    utteranceCallbacks: false,
    voice: true,
    volume: false,
  },
  ttsVoices: [
    { id: "fake/robin", name: "Robin", language: "en-GB", gender: null },
    { id: "fake/alice", name: "Alice", language: "en-US", gender: "Female" },
  ],
  defaultVoice: { id: "fake/alice", name: "Alice", language: "en-US", gender: "Female" },
};

async function renderDiagnosis(methods: Partial<Client> = {}) {
  const client = fakeClient({ diagnose: vi.fn().mockResolvedValue(diagnosis), ...methods });
  const routes = [
    { path: "/diagnosis", element: <DiagnosisScreen /> },
    { path: "*", element: <p>elsewhere</p> },
  ];
  const rendered = renderWithProviders(null, { routes, path: "/diagnosis", client });
  await screen.findByRole("heading", { name: "環境の詳細" });
  return rendered;
}

describe("DiagnosisScreen", { timeout: 30_000 }, () => {
  it("shows the version and the eight flags as read-only fields", async () => {
    await renderDiagnosis();

    const fields = [
      ["Version", "0.38.0"],
      ["getVoice", "false"],
      ["isSpeaking", "false"],
      ["pitch", "true"],
      ["rate", "false"],
      ["stop", "true"],
      ["utteranceCallbacks", "false"],
      ["voice", "true"],
      ["volume", "false"],
      ["音声を選んでいないとき", "Alice (en-US / Female) [fake/alice]"],
    ];
    const shown = screen.getAllByRole("textbox").map((field) => {
      expect(field).toBeDisabled();
      return [field.getAttribute("aria-label"), (field as HTMLInputElement).value];
    });
    expect(shown).toEqual(fields);
  });

  it("says that the speech service's own voice speaks when there is no default voice", async () => {
    await renderDiagnosis({
      diagnose: vi.fn().mockResolvedValue({ ...diagnosis, defaultVoice: null }),
    });
    expect(screen.getByRole("textbox", { name: "音声を選んでいないとき" })).toHaveValue(
      "読み上げサービスの既定の音声",
    );
  });

  it("lists the voices in the order received, each cell spaced", async () => {
    await renderDiagnosis();

    const table = screen
      .getAllByRole("table")
      .find((candidate) => within(candidate).queryByRole("columnheader", { name: "Name" }))!;
    const cells = within(table)
      .getAllByRole("row")
      .map((row) => [...row.querySelectorAll("th, td")].map((cell) => cell.textContent));
    expect(cells).toEqual([
      ["Name", "ID", "Language", "Gender"],
      [" Robin ", " fake/robin ", " en-GB ", "  "],
      [" Alice ", " fake/alice ", " en-US ", " Female "],
    ]);
  });

  it("asks for devtools and for a command error without leaving the screen", async () => {
    const toggleDevtools = vi.fn().mockResolvedValue(null);
    const returnError = vi.fn().mockRejectedValue({ name: "Generic", message: "test error" });
    const { router } = await renderDiagnosis({ toggleDevtools, returnError });

    await userEvent.click(screen.getByRole("button", { name: "切り替える" }));
    const [commandError] = screen.getAllByRole("button", { name: "発生させる" });
    await userEvent.click(commandError);

    expect(toggleDevtools).toHaveBeenCalledTimes(1);
    expect(returnError).toHaveBeenCalledWith({});
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(router.state.location.pathname).toBe("/diagnosis");
    expect(screen.getByRole("heading", { name: "環境の詳細" })).toBeInTheDocument();
  });

  it.each([
    // The second 発生させる is the render error's.
    ["発生させる", 1, "/error_test"],
    ["Back", 0, "/config"],
  ])("%s (#%i) goes to %s", async (name, index, path) => {
    const { router } = await renderDiagnosis();
    await userEvent.click(screen.getAllByRole("button", { name })[index]);
    expect(router.state.location.pathname).toBe(path);
  });

  it("logs a failed diagnosis and shows the error page", async () => {
    const failure = { name: "Generic", message: "diagnose failed" };
    renderWithProviders(
      <ScreenFrame>
        <DiagnosisScreen />
      </ScreenFrame>,
      { client: fakeClient({ diagnose: vi.fn().mockRejectedValue(failure) }) },
    );

    await screen.findByText("エラーが発生しました");
    expect(screen.getByText("diagnose failed")).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith(failure);
  });

  it("shows the problems the report carries, such as a failed backup", async () => {
    const message = 'failed to back up the study log into "/home/u/backups": Io(...)';
    const diagnose = vi.fn().mockResolvedValue({ ...diagnosis, errorMessages: [message] });
    await renderDiagnosis({ diagnose });

    expect(await screen.findByText("お知らせ")).toBeInTheDocument();
    expect(screen.getByText(message)).toBeInTheDocument();
  });

  it("shows no notice card when the report has no problem", async () => {
    await renderDiagnosis();
    expect(screen.queryByText("お知らせ")).not.toBeInTheDocument();
  });
});

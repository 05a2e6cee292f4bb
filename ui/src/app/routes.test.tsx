import { screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Client } from "../client/Client";
import { fakeClient } from "../test/fakes";
import { renderWithProviders } from "../test/render";
import { routes } from "./routes";

describe("routes", () => {
  // Backend calls that stay unanswered, for the screens that read data.
  const pending = () => new Promise<never>(() => {});
  const statistics: Partial<Client> = {
    fetchTotalStudyLogSummary: pending,
    fetchStudyLogDailySummaries: pending,
  };

  it.each<[string, string, Partial<Client>?]>([
    ["/local_library", "ライブラリ一覧"],
    ["/dictation?path=%2Fhome%2Fu%2Fa.quillora.yaml", "ディクテーション"],
    ["/stats", "成績表", statistics],
    ["/config", "設定"],
    ["/diagnosis", "環境の詳細"],
  ])("%s shows its screen titled %s inside the frame", async (path, title, methods) => {
    renderWithProviders(null, { routes, path, client: fakeClient(methods) });
    expect(await screen.findByRole("heading", { name: title })).toBeInTheDocument();
    expect(screen.getByRole("navigation")).toBeInTheDocument();
  });

  it("opens on the home screen with the logo and the library directory", async () => {
    const loadConfig = vi
      .fn()
      .mockResolvedValue({ config: { libraryRootPath: "/home/u/quillora", voiceId: null } });
    renderWithProviders(null, { routes, client: fakeClient({ loadConfig }) });

    expect(screen.getByRole("img", { name: "logo" })).toHaveAttribute("src", "/app-icon.svg");
    expect(await screen.findByText("/home/u/quillora")).toBeInTheDocument();
  });

  it("shows the router's not-found page outside the table", async () => {
    renderWithProviders(null, { routes, path: "/nowhere" });
    expect(await screen.findByText(/404/)).toBeInTheDocument();
  });

  it("/error_test ends on the error page with the backend record", async () => {
    const returnError = vi
      .fn()
      .mockRejectedValue({ name: "Generic", message: "this is test error message" });
    renderWithProviders(null, {
      routes,
      path: "/error_test",
      client: fakeClient({ returnError }),
    });

    expect(screen.getByText("No Error")).toBeInTheDocument();
    expect(await screen.findByText("エラーが発生しました")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent("エラー名: Generic");
    expect(screen.getByText("this is test error message")).toBeInTheDocument();
  });
});

import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { renderWithProviders } from "../test/render";
import { ScreenFrame } from "./ScreenFrame";

function Thrower({ value }: { value: unknown }): never {
  throw value;
}

function preText(field: string): string {
  return document.querySelector(`pre[data-field="${field}"]`)!.textContent ?? "";
}

describe("ScreenFrame and ErrorPage", () => {
  it("shows the screen beside the rail while nothing fails", () => {
    renderWithProviders(
      <ScreenFrame>
        <p>screen body</p>
      </ScreenFrame>,
    );
    expect(screen.getByText("screen body")).toBeInTheDocument();
    expect(screen.getByRole("navigation")).toBeInTheDocument();
  });

  it("replaces the whole frame with a script error's name, message and stack", () => {
    const error = new TypeError("cannot read properties of undefined");
    renderWithProviders(
      <ScreenFrame>
        <Thrower value={error} />
      </ScreenFrame>,
    );

    expect(screen.getByRole("heading", { level: 3, name: "エラーが発生しました" })).toBeVisible();
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent("エラー名: TypeError");
    expect(preText("message")).toBe("cannot read properties of undefined");
    expect(preText("stack")).toBe(error.stack);
    expect(screen.getByRole("heading", { name: "詳細" })).toBeVisible();
    expect(screen.getByRole("heading", { name: "デバッグ詳細情報" })).toBeVisible();
    expect(screen.queryByRole("navigation")).not.toBeInTheDocument();
  });

  it("shows a backend error record with an empty stack", () => {
    renderWithProviders(
      <ScreenFrame>
        <Thrower value={{ name: "Generic", message: "failed to fetch record: no such table" }} />
      </ScreenFrame>,
    );
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent(/^エラー名: Generic$/);
    expect(preText("message")).toBe("failed to fetch record: no such table");
    expect(preText("stack")).toBe("");
  });

  it("shows a bridge refusal string with every field empty", () => {
    renderWithProviders(
      <ScreenFrame>
        <Thrower value="Command return_error not found" />
      </ScreenFrame>,
    );
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("エラー名: ");
    expect(preText("message")).toBe("");
    expect(preText("stack")).toBe("");
  });

  it("resets through the button", async () => {
    const onReset = vi.fn();
    renderWithProviders(
      <ScreenFrame onReset={onReset}>
        <Thrower value={new Error("x")} />
      </ScreenFrame>,
    );
    await userEvent.click(screen.getByRole("button", { name: "トップ画面に戻る" }));
    expect(onReset).toHaveBeenCalledTimes(1);
  });
});

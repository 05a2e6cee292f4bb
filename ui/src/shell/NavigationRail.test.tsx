import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { renderWithProviders } from "../test/render";
import { NavigationRail } from "./NavigationRail";

const icons = ["HomeIcon", "LibraryBooksIcon", "ShowChartIcon", "SettingsIcon"];

describe("NavigationRail", () => {
  it.each([
    ["/", "HomeIcon"],
    ["/local_library", "LibraryBooksIcon"],
    ["/dictation", "LibraryBooksIcon"],
    ["/stats", "ShowChartIcon"],
    ["/config", "SettingsIcon"],
    ["/diagnosis", "SettingsIcon"],
    ["/error_test", null],
  ])("on %s fills only %s", (path, filled) => {
    renderWithProviders(<NavigationRail />, { path });
    for (const icon of icons) {
      const outlined = icon.replace(/Icon$/, "OutlinedIcon");
      const isFilled = icon === filled;
      expect(screen.queryByTestId(icon) !== null).toBe(isFilled);
      expect(screen.queryByTestId(outlined) !== null).toBe(!isFilled);
    }
  });

  it.each([
    ["Home", "/"],
    ["ライブラリ", "/local_library"],
    ["成績表", "/stats"],
    ["設定", "/config"],
  ])("goes to the route of %s", async (title, path) => {
    const { router } = renderWithProviders(<NavigationRail />, { path: "/error_test" });
    await userEvent.click(screen.getByRole("link", { name: title }));
    expect(router.state.location.pathname).toBe(path);
  });

  it("is a 60 px column with a light-gray right border and a divider before the last item", () => {
    renderWithProviders(<NavigationRail />);
    const rail = screen.getByRole("navigation");
    const style = getComputedStyle(rail);
    expect(style.width).toBe("60px");
    expect(style.position).toBe("fixed");
    expect(style.borderRight).toBe("1px solid rgb(211, 211, 211)");
    expect(style.paddingTop).toBe("10px");
    const children = [...rail.children];
    expect(children.map((c) => c.tagName)).toEqual(["A", "A", "A", "HR", "A"]);
  });
});

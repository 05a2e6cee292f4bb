import { screen } from "@testing-library/react";
import { renderWithProviders } from "../test/render";
import { describe, expect, it } from "vitest";
import { CenteredBox } from "./CenteredBox";
import { RaisedCard } from "./RaisedCard";
import { StatCard } from "./StatCard";
import { TitledPage } from "./TitledPage";

describe("shared display pieces", () => {
  it("TitledPage puts an h3 title above its content", () => {
    renderWithProviders(<TitledPage title="成績表">body</TitledPage>);
    const heading = screen.getByRole("heading", { level: 3, name: "成績表" });
    expect(heading.nextSibling).toHaveTextContent("body");
    expect(getComputedStyle(heading.parentElement!).padding).toBe("8px");
  });

  it("TitledPage without a title shows only its content", () => {
    renderWithProviders(<TitledPage>body</TitledPage>);
    expect(screen.queryByRole("heading")).not.toBeInTheDocument();
    expect(screen.getByText("body")).toBeInTheDocument();
  });

  it("CenteredBox centres its child both ways", () => {
    renderWithProviders(
      <CenteredBox>
        <span>child</span>
      </CenteredBox>,
    );
    const style = getComputedStyle(screen.getByText("child").parentElement!);
    expect([style.display, style.alignItems, style.justifyContent]).toEqual([
      "flex",
      "center",
      "center",
    ]);
  });

  it("RaisedCard and StatCard are elevation-5 papers; the caption is gray below the content", () => {
    const { container } = renderWithProviders(
      <>
        <RaisedCard>plain</RaisedCard>
        <StatCard caption="学習した回数">
          <span>12</span>
        </StatCard>
      </>,
    );
    expect(container.querySelectorAll(".MuiPaper-elevation5")).toHaveLength(2);
    const caption = screen.getByText("学習した回数");
    expect(getComputedStyle(caption).color).toBe("rgb(128, 128, 128)");
    expect(screen.getByText("12").nextSibling).toBe(caption);
  });
});

import type { Theme } from "@mui/material/styles";

// The small cells of the statistics screen are 2 of 12 columns wide, which at
// the window's usual width leaves about 120 px inside a card. Each cell is a
// size container, so its text can be sized against the cell's own width, and
// its card fills the row's height, so the cards of one row line up.
export const fittingCellSx = {
  containerType: "inline-size",
  "& > .MuiPaper-root": { height: "100%" },
} as const;

// Inside the cell: its width less the card's padding of 2 units on each side.
const innerWidth = "(100cqi - 32px)";

// A font size no larger than `largest` at which a run of `ems` em fits the
// cell's inner width.
export function fittedFontSize(largest: string, ems: number): string {
  return `min(${largest}, calc(${innerWidth} / ${ems}))`;
}

// A digit is about 0.55 to 0.64 em wide in the usual sans-serif fonts.
const digitEms = 0.65;

// The h1 style of a whole number, shrunk until all of `value`'s digits fit the
// cell. The line keeps the h1's height, so that the captions below the
// numbers of one row stay level whatever each number's size.
export function fittedNumberSx(value: number) {
  const digits = String(value).length;
  return ({ typography: { h1 } }: Theme) => ({
    fontSize: fittedFontSize(String(h1.fontSize), digits * digitEms),
    lineHeight: `calc(${h1.fontSize} * ${h1.lineHeight})`,
  });
}

import { type Theme, useTheme } from "@mui/material/styles";

// The application's own colours: done in green, studying (or wrong) in
// orange, the rest in gray, secondary text in gray. The light ones are the
// plain colour names the interface has always drawn with; the dark ones
// keep at least 4.5:1 against the dark theme's cards.
const light = {
  done: "green",
  studying: "orange",
  rest: "gray",
  muted: "gray",
  text: "black",
  calendarEmpty: "#ebedf0",
};

const dark: typeof light = {
  done: "#66bb6a",
  studying: "#ffa726",
  rest: "#ababab",
  muted: "#ababab",
  text: "#ffffff",
  calendarEmpty: "#2d333b",
};

export type StatusColors = typeof light;

export const statusColors = (theme: Theme): StatusColors =>
  theme.palette.mode === "dark" ? dark : light;

export const useStatusColors = (): StatusColors => statusColors(useTheme());

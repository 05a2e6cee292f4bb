import Box from "@mui/material/Box";
import { useStatusColors } from "./statusColors";

export interface StudyProgressBarProps {
  greenCnt: number;
  orangeCnt: number;
  grayCnt: number;
  height?: string;
}

// Segment widths in percent; the rounding remainder goes to gray. With no
// count at all the bar is empty gray.
export function progressWidths(
  green: number,
  orange: number,
  gray: number,
): [number, number, number] {
  const total = green + orange + gray;
  if (!(total > 0)) return [0, 0, 100];
  const greenWidth = Math.floor((green / total) * 100);
  const orangeWidth = Math.floor((orange / total) * 100);
  return [greenWidth, orangeWidth, 100 - greenWidth - orangeWidth];
}

export function StudyProgressBar({
  greenCnt,
  orangeCnt,
  grayCnt,
  height = "1rem",
}: StudyProgressBarProps) {
  const widths = progressWidths(greenCnt, orangeCnt, grayCnt);
  const palette = useStatusColors();
  const colors = [palette.done, palette.studying, palette.rest];
  const names = ["green", "orange", "gray"] as const;
  return (
    <Box
      role="progressbar"
      sx={{ display: "flex", width: "100%", height, borderRadius: "0.5rem", overflow: "hidden" }}
    >
      {colors.map((color, i) => (
        <Box
          key={names[i]}
          data-segment={names[i]}
          sx={{ width: `${widths[i]}%`, height: "100%", backgroundColor: color }}
        />
      ))}
    </Box>
  );
}

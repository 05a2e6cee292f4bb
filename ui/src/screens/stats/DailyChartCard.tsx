import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { type DailyBarSeries, DailyBarChart } from "../../shell/DailyBarChart";
import { RaisedCard } from "../../shell/RaisedCard";
import { statusColors } from "../../shell/statusColors";

export interface DailyChartCardProps {
  caption: string;
  rows: readonly { date: string }[];
  series: DailyBarSeries[];
}

// A card holding one of the statistics charts (400 × 458 px) and its caption.
export function DailyChartCard({ caption, rows, series }: DailyChartCardProps) {
  return (
    <RaisedCard sx={{ p: 2 }}>
      <Stack spacing={1} sx={{ alignItems: "center" }}>
        <DailyBarChart days={rows.map((row) => row.date)} series={series} height={458} />
        <Typography variant="body1" sx={{ color: (theme) => statusColors(theme).muted }}>
          {caption}
        </Typography>
      </Stack>
    </RaisedCard>
  );
}

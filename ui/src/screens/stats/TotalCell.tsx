import Grid from "@mui/material/Grid";
import { CountUpNumber } from "../../shell/CountUp";
import { fittedNumberSx, fittingCellSx } from "./cellFit";

// One of the statistics screen's figures in a cell of 2 columns: the number
// in the h1 style, made smaller when its digits would not fit the cell.
export function TotalCell({ caption, value }: { caption: string; value: number }) {
  return (
    <Grid size={2} sx={fittingCellSx}>
      <CountUpNumber caption={caption} value={value} numberSx={fittedNumberSx(value)} />
    </Grid>
  );
}

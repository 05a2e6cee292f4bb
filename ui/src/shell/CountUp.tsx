import type { SxProps, Theme } from "@mui/material/styles";
import Typography from "@mui/material/Typography";
import type { ReactNode } from "react";
import { formatMinutesSeconds } from "./format";
import { StatCard } from "./StatCard";
import { useCountUp } from "./useCountUp";

interface CountUpProps {
  caption: ReactNode;
  transitionMs?: number;
}

// A stat card whose number counts up from 0 when first shown; `numberSx`
// adjusts the number's h1 style (its size in a narrow cell).
export function CountUpNumber({
  caption,
  value,
  transitionMs = 700,
  numberSx,
}: CountUpProps & { value: number; numberSx?: SxProps<Theme> }) {
  const shown = useCountUp(value, transitionMs);
  return (
    <StatCard caption={caption}>
      <Typography variant="h1" sx={numberSx}>
        {shown}
      </Typography>
    </StatCard>
  );
}

// The same for a duration, shown as mm:ss.
export function CountUpDuration({
  caption,
  valueMs,
  transitionMs = 700,
}: CountUpProps & { valueMs: number }) {
  const shown = useCountUp(valueMs, transitionMs);
  return (
    <StatCard caption={caption}>
      <Typography variant="h2">{formatMinutesSeconds(shown)}</Typography>
    </StatCard>
  );
}

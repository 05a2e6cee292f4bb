import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import type { ReactNode } from "react";
import { RaisedCard } from "./RaisedCard";
import { statusColors } from "./statusColors";

// A card with a centred column: the content, then the caption in gray.
export function StatCard({ caption, children }: { caption: ReactNode; children?: ReactNode }) {
  return (
    <RaisedCard sx={{ p: 2 }}>
      <Stack sx={{ alignItems: "center" }}>
        {children}
        <Typography variant="body1" sx={{ color: (theme) => statusColors(theme).muted }}>
          {caption}
        </Typography>
      </Stack>
    </RaisedCard>
  );
}

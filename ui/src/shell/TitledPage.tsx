import Box from "@mui/material/Box";
import Typography from "@mui/material/Typography";
import type { ReactNode } from "react";

// A padded page block; the optional title is an h3 heading above the content.
export function TitledPage({ title, children }: { title?: string; children?: ReactNode }) {
  return (
    <Box sx={{ p: 1, alignSelf: "stretch", width: "100%" }}>
      {title !== undefined && (
        <Typography variant="h3" component="h3" sx={{ mb: 3 }}>
          {title}
        </Typography>
      )}
      {children}
    </Box>
  );
}

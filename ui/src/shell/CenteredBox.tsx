import Box from "@mui/material/Box";
import type { ReactNode } from "react";

// Full width and height, its child centred both ways.
export function CenteredBox({ children }: { children?: ReactNode }) {
  return (
    <Box
      sx={{
        width: "100%",
        height: "100%",
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      {children}
    </Box>
  );
}

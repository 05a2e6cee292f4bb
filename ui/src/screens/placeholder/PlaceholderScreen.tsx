import Typography from "@mui/material/Typography";
import { TitledPage } from "../../shell/TitledPage";

// Stands in for a screen that is not built yet.
export function PlaceholderScreen({ title }: { title: string }) {
  return (
    <TitledPage title={title}>
      <Typography sx={{ color: "gray" }}>準備中</Typography>
    </TitledPage>
  );
}

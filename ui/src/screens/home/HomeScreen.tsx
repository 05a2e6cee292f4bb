import Stack from "@mui/material/Stack";
import { CenteredBox } from "../../shell/CenteredBox";

// The page the application opens on: the icon alone. The learner moves on
// with the navigation rail.
export function HomeScreen() {
  return (
    <CenteredBox>
      <Stack sx={{ alignItems: "center" }}>
        <img className="logo" src="/app-icon.svg" alt="logo" width={512} height={512} />
      </Stack>
    </CenteredBox>
  );
}

import KeyboardArrowDownIcon from "@mui/icons-material/KeyboardArrowDown";
import KeyboardArrowUpIcon from "@mui/icons-material/KeyboardArrowUp";
import IconButton from "@mui/material/IconButton";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { usePreferences } from "../../../preferences/usePreferences";
import { faster, formatSpeed, slower } from "../../../preferences/speed";
import { ctrlKey, useKeyHandlers } from "../../../shell/useKeyHandlers";
import type { Theme } from "@mui/material/styles";
import { statusColors } from "../../../shell/statusColors";

const statusSx = {
  color: (theme: Theme) => statusColors(theme).muted,
  fontSize: "0.9rem",
} as const;

// The listening speed with its two step buttons and their keys, Ctrl+↓ and
// Ctrl+↑, which work at any moment of the dictation (arrow keys are never
// typed). A change applies from the next playback and plays nothing. A click
// does not focus a button, so that the next Enter or space stays the
// dictation's key.
export function SpeedControl() {
  const { preferences, current, setPlaybackRate } = usePreferences();
  const onSlower = () => setPlaybackRate(slower(current().playbackRate));
  const onFaster = () => setPlaybackRate(faster(current().playbackRate));
  useKeyHandlers([
    { on: ctrlKey("ArrowDown"), do: onSlower },
    { on: ctrlKey("ArrowUp"), do: onFaster },
  ]);
  return (
    <Stack
      direction="row"
      sx={{ alignItems: "center" }}
      onMouseDown={(event) => event.preventDefault()}
    >
      <Typography sx={statusSx}>{"速度 " + formatSpeed(preferences.playbackRate)}</Typography>
      <IconButton size="small" title="遅くする (Ctrl+↓)" onClick={onSlower}>
        <KeyboardArrowDownIcon fontSize="small" />
      </IconButton>
      <IconButton size="small" title="速くする (Ctrl+↑)" onClick={onFaster}>
        <KeyboardArrowUpIcon fontSize="small" />
      </IconButton>
    </Stack>
  );
}

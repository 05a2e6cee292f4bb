import Alert from "@mui/material/Alert";
import Box from "@mui/material/Box";
import Button from "@mui/material/Button";
import LinearProgress from "@mui/material/LinearProgress";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import type { CreateLibraryRequest } from "../../client/types";
import type { LibraryCreation } from "./useLibraryCreation";

// Brings the progress into view when it appears below a long preview.
const showWhole = (element: HTMLElement | null) =>
  element?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });

// The create button, and while a library with recordings is made its
// progress and the cancel button; what went wrong below.
export function CreationPanel({
  creation,
  request,
  blocker,
}: {
  creation: LibraryCreation;
  // What the button sends.
  request: CreateLibraryRequest;
  // Why the library cannot be made yet, if it cannot.
  blocker?: string;
}) {
  const { creating, cancelling, progress } = creation;
  const withRecordings = request.mediaPath !== null;
  return (
    <Stack spacing={2} sx={{ mt: 2 }}>
      <Stack direction="row" spacing={2} sx={{ alignItems: "center" }}>
        <Button
          variant="contained"
          disabled={creating || blocker !== undefined}
          onClick={() => creation.create(request)}
        >
          {creating ? "作成中…" : "作成する"}
        </Button>
        {!creating && blocker && <Typography sx={{ color: "gray" }}>{blocker}</Typography>}
      </Stack>
      {creating && withRecordings && (
        <Stack direction="row" spacing={2} sx={{ alignItems: "center" }} ref={showWhole}>
          <Box sx={{ flexGrow: 1 }}>
            <LinearProgress
              variant="determinate"
              aria-label="作成の進み具合"
              value={progress && progress.total > 0 ? (progress.done / progress.total) * 100 : 0}
            />
          </Box>
          <Typography sx={{ minWidth: "6em", textAlign: "right" }}>
            {progress ? `${progress.done} / ${progress.total}` : ""}
          </Typography>
          <Button variant="outlined" disabled={cancelling} onClick={creation.cancel}>
            キャンセル
          </Button>
        </Stack>
      )}
      {creation.cancelled && (
        <Alert severity="info" role="status">
          作成をキャンセルしました
        </Alert>
      )}
      {creation.failure && (
        <Alert severity="error" role="alert">
          {creation.failure}
        </Alert>
      )}
    </Stack>
  );
}

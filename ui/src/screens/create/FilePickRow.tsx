import Button from "@mui/material/Button";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";

// One file the learner chooses: its role, the chosen path (or that none is
// chosen yet), the button that opens the dialog and, for an optional file,
// one that clears it.
export function FilePickRow({
  label,
  path,
  disabled,
  onPick,
  onClear,
}: {
  label: string;
  path: string | null;
  disabled: boolean;
  onPick: () => void;
  onClear?: () => void;
}) {
  return (
    <Stack direction="row" spacing={2} sx={{ alignItems: "center" }}>
      <Typography sx={{ minWidth: "11em" }}>{label}</Typography>
      <Button variant="outlined" disabled={disabled} onClick={onPick} aria-label={`${label}を選ぶ`}>
        選ぶ
      </Button>
      {onClear && path !== null && (
        <Button disabled={disabled} onClick={onClear} aria-label={`${label}を外す`}>
          外す
        </Button>
      )}
      <Typography
        sx={{ color: path === null ? "gray" : undefined, wordBreak: "break-all" }}
        data-testid={`${label} path`}
      >
        {path ?? "選ばれていません"}
      </Typography>
    </Stack>
  );
}

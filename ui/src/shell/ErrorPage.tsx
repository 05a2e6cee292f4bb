import Box from "@mui/material/Box";
import Button from "@mui/material/Button";
import Typography from "@mui/material/Typography";
import { TitledPage } from "./TitledPage";

// The field of a caught value, when it is a text; a thrown string or a record
// without the field gives nothing.
function field(value: unknown, name: "name" | "message" | "stack"): string {
  if (typeof value !== "object" || value === null) return "";
  const text = (value as Record<string, unknown>)[name];
  return typeof text === "string" ? text : "";
}

export interface ErrorPageProps {
  error: unknown;
  reset: () => void;
}

// Shows a script error, a backend error record or a bridge refusal string.
export function ErrorPage({ error, reset }: ErrorPageProps) {
  const pre = { whiteSpace: "pre-wrap", wordBreak: "break-word" } as const;
  return (
    <TitledPage title="エラーが発生しました">
      <Typography variant="h5" component="h2">
        エラー名: {field(error, "name")}
      </Typography>
      <Typography variant="h6" component="h3" sx={{ mt: 2 }}>
        詳細
      </Typography>
      <Box component="pre" data-field="message" sx={pre}>
        {field(error, "message")}
      </Box>
      <Typography variant="h6" component="h3">
        デバッグ詳細情報
      </Typography>
      <Box component="pre" data-field="stack" sx={pre}>
        {field(error, "stack")}
      </Box>
      <Button variant="outlined" onClick={reset}>
        トップ画面に戻る
      </Button>
    </TitledPage>
  );
}

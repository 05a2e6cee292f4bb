import Button from "@mui/material/Button";
import Stack from "@mui/material/Stack";
import { useNavigate } from "react-router";
import { keyIs, useKeyHandlers } from "../../../shell/useKeyHandlers";
import type { StartChoice } from "./startChoices";

// The offered choices as buttons, each also on its digit key while its button
// is shown, and the way back to the library list.
export function StartChoiceButtons({ choices }: { choices: readonly StartChoice[] }) {
  const navigate = useNavigate();
  const shown = choices.filter((choice) => choice.shown);
  useKeyHandlers(shown.map((choice) => ({ on: keyIs(choice.key), do: choice.choose })));

  return (
    <Stack spacing={3} sx={{ alignItems: "center", pt: 2, px: 3, pb: 1 }}>
      {shown.map((choice) => (
        <Button key={choice.key} variant="contained" sx={{ width: "60%" }} onClick={choice.choose}>
          {choice.label}
        </Button>
      ))}
      <Button
        variant="outlined"
        color="secondary"
        sx={{ width: "60%" }}
        onClick={() => void navigate("/local_library")}
      >
        ライブラリ一覧画面に戻る
      </Button>
    </Stack>
  );
}

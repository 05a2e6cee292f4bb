import Button from "@mui/material/Button";
import Stack from "@mui/material/Stack";
import { memo } from "react";

export interface DictationButtonsProps {
  done: boolean;
  onQuit: () => void;
  replay: () => void;
  replayPhrase?: () => void;
  hint: () => void;
  onGoNext: () => void;
}

// Quit, replay, and the hint or, once done, Next. Memoised: typing does not
// redraw them. The labels are shown as written (the kit would upper-case
// "Ctrl+s"). A click does not focus them: a focused button would take the
// next Enter or space as a click of its own, while those keys belong to the
// dictation. In a narrow window they wrap between buttons, never inside a
// label.
export const DictationButtons = memo(function DictationButtons({
  done,
  onQuit,
  replay,
  replayPhrase,
  hint,
  onGoNext,
}: DictationButtonsProps) {
  return (
    <Stack
      direction="row"
      sx={{
        mt: 2,
        flexWrap: "wrap",
        justifyContent: "center",
        rowGap: 1,
        "& > button": { mx: 1, textTransform: "none", whiteSpace: "nowrap" },
      }}
      onMouseDown={(event) => event.preventDefault()}
    >
      <Button variant="outlined" color="secondary" onClick={onQuit}>
        やめる
      </Button>
      <Button variant="outlined" onClick={replay}>
        もう一度聞く(Ctrl+s)
      </Button>
      {replayPhrase && (
        <Button variant="outlined" onClick={replayPhrase}>
          ここを聞く (Ctrl+Shift+s)
        </Button>
      )}
      {done ? (
        <Button variant="contained" onClick={onGoNext}>
          次に進む (Enter)
        </Button>
      ) : (
        <Button variant="outlined" onClick={hint}>
          ヒント(Ctrl+d)
        </Button>
      )}
    </Stack>
  );
});

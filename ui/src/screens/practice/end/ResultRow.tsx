import PlayCircleIcon from "@mui/icons-material/PlayCircle";
import Box from "@mui/material/Box";
import IconButton from "@mui/material/IconButton";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { RaisedCard } from "../../../shell/RaisedCard";
import { HighlightedSentence } from "./HighlightedSentence";
import type { ResultRowData } from "./resultRows";
import { statusColors } from "../../../shell/statusColors";

export interface ResultRowProps extends ResultRowData {
  dictionaryWords: readonly string[];
  onPlay: () => void;
}

// One sentence of the run: a green strip when it was typed without a hint or
// a replay, orange otherwise (mistakes do not count there); a play button; the
// sentence with its mistakes beside it when there were any, and its
// translation.
export function ResultRow({ sentence, result, dictionaryWords, onPlay }: ResultRowProps) {
  const mastered = result.audioCount === 0 && result.hintCount === 0;
  return (
    <RaisedCard sx={{ display: "flex", overflow: "visible" }}>
      <Box
        data-testid="result-strip"
        sx={{
          width: "1rem",
          flexShrink: 0,
          backgroundColor: (theme) =>
            mastered ? statusColors(theme).done : statusColors(theme).studying,
        }}
      />
      <IconButton title="Play" onClick={onPlay} sx={{ alignSelf: "center" }}>
        <PlayCircleIcon />
      </IconButton>
      <Stack spacing={1} sx={{ p: 1 }}>
        <Stack direction="row" spacing={2} sx={{ alignItems: "baseline" }}>
          <HighlightedSentence text={sentence.text} dictionaryWords={dictionaryWords} />
          {(result.mistakeCount ?? 0) > 0 && (
            <Typography
              sx={{
                color: (theme) => statusColors(theme).muted,
                fontSize: "0.9rem",
                whiteSpace: "nowrap",
              }}
            >
              {`ミス ${result.mistakeCount}`}
            </Typography>
          )}
        </Stack>
        <Typography variant="body1">{sentence.translation}</Typography>
      </Stack>
    </RaisedCard>
  );
}

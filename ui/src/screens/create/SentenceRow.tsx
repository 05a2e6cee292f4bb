import CheckIcon from "@mui/icons-material/Check";
import DeleteOutlinedIcon from "@mui/icons-material/DeleteOutlined";
import EditOutlinedIcon from "@mui/icons-material/EditOutlined";
import PlayArrowOutlinedIcon from "@mui/icons-material/PlayArrowOutlined";
import IconButton from "@mui/material/IconButton";
import ListItem from "@mui/material/ListItem";
import Stack from "@mui/material/Stack";
import TextField from "@mui/material/TextField";
import Typography from "@mui/material/Typography";
import { memo, useState } from "react";
import type { NewSentence } from "../../client/types";
import { formatMediaTime } from "./mediaTime";

// A sentence of the preview; `key` stays with it when others are removed.
export interface DraftSentence extends NewSentence {
  key: number;
}

export interface SentenceRowProps {
  number: number;
  sentence: DraftSentence;
  onChange: (key: number, change: Partial<NewSentence>) => void;
  onRemove: (key: number) => void;
  // Plays the sentence's span of the recording; absent, the row has no play button.
  onPlay?: (sentence: DraftSentence) => void;
}

// One numbered sentence of the preview: its span in the media when it has
// one, its text and translation, shown as text or, while edited, in fields.
// Drawn again only when its own sentence or number changes, so that editing
// one of a long list stays quick.
export const SentenceRow = memo(function SentenceRow({
  number,
  sentence,
  onChange,
  onRemove,
  onPlay,
}: SentenceRowProps) {
  const [editing, setEditing] = useState(false);
  const timed = sentence.startMs !== undefined && sentence.endMs !== undefined;
  const playable = onPlay !== undefined && timed;
  // Room on the right for the buttons laid over the row.
  const buttonsRoom = playable ? 15 : 10;
  const blank = sentence.text.trim() === "";
  const label = `文 ${number}`;
  return (
    <ListItem
      divider
      aria-label={label}
      sx={{ alignItems: "flex-start", gap: 2 }}
      secondaryAction={
        <Stack direction="row">
          {playable && (
            <IconButton
              title="この部分を再生"
              aria-label="この部分を再生"
              onClick={() => onPlay(sentence)}
            >
              <PlayArrowOutlinedIcon />
            </IconButton>
          )}
          {editing ? (
            <IconButton
              title="編集を終える"
              aria-label="編集を終える"
              onClick={() => setEditing(false)}
            >
              <CheckIcon />
            </IconButton>
          ) : (
            <IconButton title="編集" aria-label="編集" onClick={() => setEditing(true)}>
              <EditOutlinedIcon />
            </IconButton>
          )}
          <IconButton title="削除" aria-label="削除" onClick={() => onRemove(sentence.key)}>
            <DeleteOutlinedIcon />
          </IconButton>
        </Stack>
      }
    >
      <Typography sx={{ minWidth: "3em", textAlign: "right", color: "gray" }}>{number}</Typography>
      {sentence.startMs !== undefined && sentence.endMs !== undefined && (
        <Typography sx={{ minWidth: "9em", color: "gray", fontVariantNumeric: "tabular-nums" }}>
          {formatMediaTime(sentence.startMs)} – {formatMediaTime(sentence.endMs)}
        </Typography>
      )}
      {editing ? (
        <Stack spacing={1} sx={{ flexGrow: 1, pr: buttonsRoom }}>
          <TextField
            size="small"
            label="英文"
            value={sentence.text}
            error={blank}
            helperText={blank ? "英文が空です" : undefined}
            onChange={(event) => onChange(sentence.key, { text: event.target.value })}
          />
          <TextField
            size="small"
            label="訳"
            value={sentence.translation}
            onChange={(event) => onChange(sentence.key, { translation: event.target.value })}
          />
        </Stack>
      ) : (
        <Stack sx={{ flexGrow: 1, pr: buttonsRoom }}>
          <Typography color={blank ? "error" : undefined}>
            {blank ? "（英文が空です）" : sentence.text}
          </Typography>
          <Typography variant="body2" sx={{ color: "gray" }}>
            {sentence.translation}
          </Typography>
        </Stack>
      )}
    </ListItem>
  );
});

import Stack from "@mui/material/Stack";
import type { SentenceInfo } from "../../../client/types";
import type { ResultRowData } from "./resultRows";
import { ResultRow } from "./ResultRow";

export interface ResultListProps {
  rows: readonly ResultRowData[];
  dictionaryWords: readonly string[];
  onPlay: (sentence: SentenceInfo) => void;
}

// The run's sentences in completion order, scrolling past 600 px.
export function ResultList({ rows, dictionaryWords, onPlay }: ResultListProps) {
  return (
    <Stack spacing={1} sx={{ width: "100%", p: 1, maxHeight: 600, overflowY: "auto" }}>
      {rows.map((row, index) => (
        <ResultRow
          key={index}
          {...row}
          dictionaryWords={dictionaryWords}
          onPlay={() => onPlay(row.sentence)}
        />
      ))}
    </Stack>
  );
}

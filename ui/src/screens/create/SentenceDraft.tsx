import Alert from "@mui/material/Alert";
import List from "@mui/material/List";
import Pagination from "@mui/material/Pagination";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { useCallback, useState } from "react";
import { useClient } from "../../client/ClientContext";
import { failureText } from "../../client/failureText";
import { useLog } from "../../client/LogContext";
import type { NewSentence } from "../../client/types";
import { RaisedCard } from "../../shell/RaisedCard";
import { CreationPanel } from "./CreationPanel";
import { type DraftSentence, SentenceRow } from "./SentenceRow";
import type { LibraryCreation } from "./useLibraryCreation";

// The sentences the library will hold, as the learner has edited them: each
// text and translation trimmed, the spans kept only for a recording.
export function requestSentences(
  sentences: readonly DraftSentence[],
  timed: boolean,
): NewSentence[] {
  return sentences.map(({ text, translation, startMs, endMs }) =>
    timed
      ? { text: text.trim(), translation: translation.trim(), startMs, endMs }
      : { text: text.trim(), translation: translation.trim() },
  );
}

// Sentences shown at a time: a programme's hundreds of rows, each with its
// fields and buttons, would take seconds to draw at once.
export const sentencesPerPage = 50;

// Why these sentences cannot become a library yet, if they cannot.
export function draftBlocker(title: string, sentences: readonly DraftSentence[]) {
  if (title.trim() === "") return "タイトルを入れてください";
  if (sentences.length === 0) return "文がありません";
  if (sentences.some((sentence) => sentence.text.trim() === "")) return "英文が空の文があります";
  return undefined;
}

// The numbered preview of the sentences read from the learner's material,
// which they may edit or remove, and the panel that creates the library. The
// parent gives it a new `key` for each new reading, which starts it afresh.
export function SentenceDraft({
  initial,
  title,
  mediaPath,
  blocker,
  creation,
}: {
  initial: readonly NewSentence[];
  title: string;
  // The recording the clips are cut from; null for a library without one.
  mediaPath: string | null;
  // What the parent still misses, if anything.
  blocker?: string;
  creation: LibraryCreation;
}) {
  const [sentences, setSentences] = useState<DraftSentence[]>(() =>
    initial.map((sentence, key) => ({ ...sentence, key })),
  );
  const change = useCallback(
    (key: number, patch: Partial<NewSentence>) =>
      setSentences((all) => all.map((s) => (s.key === key ? { ...s, ...patch } : s))),
    [],
  );
  const remove = useCallback(
    (key: number) => setSentences((all) => all.filter((s) => s.key !== key)),
    [],
  );
  const client = useClient();
  const log = useLog();
  const [playFailure, setPlayFailure] = useState<string>();
  // Each row of a recording's sentences plays its span of the recording.
  const play = useCallback(
    (sentence: DraftSentence) => {
      if (mediaPath === null || sentence.startMs === undefined || sentence.endMs === undefined)
        return;
      setPlayFailure(undefined);
      client
        .playMediaSpan({ mediaPath, startMs: sentence.startMs, endMs: sentence.endMs })
        .catch((error: unknown) => {
          log.error(error);
          setPlayFailure(`再生できませんでした: ${failureText(error)}`);
        });
    },
    [client, log, mediaPath],
  );
  const [page, setPage] = useState(1);
  const pageCount = Math.max(1, Math.ceil(sentences.length / sentencesPerPage));
  // Removing the last sentences of the last page shows the page before.
  const shownPage = Math.min(page, pageCount);
  const first = (shownPage - 1) * sentencesPerPage;
  const timed = mediaPath !== null;
  return (
    <>
      <RaisedCard sx={{ mt: 2 }}>
        <Stack direction="row" sx={{ px: 2, pt: 1, alignItems: "center" }}>
          <Typography sx={{ flexGrow: 1 }}>{sentences.length} 文</Typography>
          {pageCount > 1 && (
            <Pagination
              aria-label="ページ"
              count={pageCount}
              page={shownPage}
              onChange={(_, next: number) => setPage(next)}
            />
          )}
        </Stack>
        {playFailure && (
          <Alert severity="error" role="alert" sx={{ mx: 2 }}>
            {playFailure}
          </Alert>
        )}
        <List dense aria-label="文の一覧" sx={{ maxHeight: "60vh", overflow: "auto" }}>
          {sentences.slice(first, first + sentencesPerPage).map((sentence, index) => (
            <SentenceRow
              key={sentence.key}
              number={first + index + 1}
              sentence={sentence}
              onChange={change}
              onRemove={remove}
              onPlay={timed ? play : undefined}
            />
          ))}
        </List>
      </RaisedCard>
      <CreationPanel
        creation={creation}
        request={{ title: title.trim(), sentences: requestSentences(sentences, timed), mediaPath }}
        blocker={blocker ?? draftBlocker(title, sentences)}
      />
    </>
  );
}

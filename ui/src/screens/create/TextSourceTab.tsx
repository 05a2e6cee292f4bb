import Alert from "@mui/material/Alert";
import Button from "@mui/material/Button";
import CircularProgress from "@mui/material/CircularProgress";
import Stack from "@mui/material/Stack";
import TextField from "@mui/material/TextField";
import { type ChangeEvent, useState } from "react";
import { failureText } from "../../client/failureText";
import { decodeTextFile } from "./decodeTextFile";
import { SentenceDraft } from "./SentenceDraft";
import { titleFromPath } from "./titleFromPath";
import { useAskedRead } from "./useAskedRead";
import { useLibraryCreation } from "./useLibraryCreation";

// A library from English text, pasted or read from a .txt file, with
// translations either as a second text (one line per sentence) or as
// "English<TAB>Japanese" lines. The text is cut into sentences, which the
// learner checks and edits before the library (without recordings: the
// synthesiser reads it) is created.
export function TextSourceTab() {
  const [title, setTitle] = useState("");
  const [text, setText] = useState("");
  const [translations, setTranslations] = useState("");
  const [fileFailure, setFileFailure] = useState<string>();
  const split = useAskedRead("splitTextIntoSentences");
  const creation = useLibraryCreation();
  const { query } = split;

  const readFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // The same file chosen again still fires a change.
    event.target.value = "";
    if (!file) return;
    setFileFailure(undefined);
    try {
      setText(decodeTextFile(new Uint8Array(await file.arrayBuffer())));
      if (title.trim() === "") setTitle(titleFromPath(file.name));
    } catch (error) {
      setFileFailure(`ファイルを読めませんでした: ${failureText(error)}`);
    }
  };

  const ask = () =>
    split.ask({ text, translations: translations.trim() === "" ? null : translations });

  return (
    <Stack spacing={2}>
      <TextField
        label="タイトル"
        value={title}
        onChange={(event) => setTitle(event.target.value)}
        disabled={creation.creating}
      />
      <Stack direction="row" spacing={1} sx={{ alignItems: "center" }}>
        <Button variant="outlined" component="label" disabled={creation.creating}>
          テキストファイルを読み込む
          <input
            type="file"
            accept=".txt,text/plain"
            hidden
            data-testid="text-file"
            onChange={(event) => void readFile(event)}
          />
        </Button>
      </Stack>
      {fileFailure && <Alert severity="error">{fileFailure}</Alert>}
      <TextField
        label="英文"
        multiline
        minRows={6}
        maxRows={16}
        value={text}
        onChange={(event) => setText(event.target.value)}
        disabled={creation.creating}
        helperText="「英文<TAB>訳」の行にすると、訳も一緒に読み込みます"
      />
      <TextField
        label="訳（任意・1行に1文）"
        multiline
        minRows={3}
        maxRows={10}
        value={translations}
        onChange={(event) => setTranslations(event.target.value)}
        disabled={creation.creating}
      />
      <Stack direction="row" spacing={2} sx={{ alignItems: "center" }}>
        <Button variant="outlined" disabled={text.trim() === "" || creation.creating} onClick={ask}>
          文に分ける
        </Button>
        {query.isFetching && <CircularProgress size={24} aria-label="読み込み中" />}
      </Stack>
      {query.error && (
        <Alert severity="error" role="alert">
          文に分けられませんでした: {failureText(query.error)}
        </Alert>
      )}
      {query.data && (
        <SentenceDraft
          key={query.dataUpdatedAt}
          initial={query.data.sentences}
          title={title}
          mediaPath={null}
          creation={creation}
        />
      )}
    </Stack>
  );
}

import Alert from "@mui/material/Alert";
import CircularProgress from "@mui/material/CircularProgress";
import Stack from "@mui/material/Stack";
import TextField from "@mui/material/TextField";
import Typography from "@mui/material/Typography";
import { useState } from "react";
import { failureText } from "../../client/failureText";
import { type FileFilter, pickFile } from "../../client/fileDialogs";
import { useLog } from "../../client/LogContext";
import { FilePickRow } from "./FilePickRow";
import { mediaFilters, subtitleFilters } from "./mediaFilters";
import { SentenceDraft } from "./SentenceDraft";
import { titleFromPath } from "./titleFromPath";
import { useAskedRead } from "./useAskedRead";
import { useLibraryCreation } from "./useLibraryCreation";

interface Chosen {
  media: string | null;
  subtitles: string | null;
  translations: string | null;
}

// A library from a recording or a video with its English subtitles, and
// optionally Japanese subtitles for the translations. The subtitles are read
// as soon as they are chosen (and again with the recording, once chosen); the
// learner checks, hears and edits the sentences with their times, then the
// library is made with one clip per sentence.
export function MediaSourceTab() {
  const log = useLog();
  const [title, setTitle] = useState("");
  const [chosen, setChosen] = useState<Chosen>({
    media: null,
    subtitles: null,
    translations: null,
  });
  const [pickFailure, setPickFailure] = useState<string>();
  const subtitles = useAskedRead("readSubtitles");
  const creation = useLibraryCreation();
  const { query } = subtitles;

  // Reads the subtitles of this choice (again, when the same files are chosen
  // again), with the recording when chosen, which warns of the sentences it
  // is too short for.
  const readSubtitles = (next: Chosen) => {
    if (next.subtitles !== null) {
      subtitles.ask({
        subtitlePath: next.subtitles,
        translationPath: next.translations,
        mediaPath: next.media,
      });
    }
  };

  const choose = (part: keyof Chosen, filters: readonly FileFilter[]) => {
    setPickFailure(undefined);
    pickFile(filters).then(
      (path) => {
        if (path === null) return;
        const next = { ...chosen, [part]: path };
        setChosen(next);
        if (part === "media" && title.trim() === "") setTitle(titleFromPath(path));
        readSubtitles(next);
      },
      (error: unknown) => {
        log.error(error);
        setPickFailure(`ファイルを選べませんでした: ${failureText(error)}`);
      },
    );
  };

  const clearTranslations = () => {
    const next = { ...chosen, translations: null };
    setChosen(next);
    readSubtitles(next);
  };

  const busy = creation.creating;
  return (
    <Stack spacing={2}>
      <FilePickRow
        label="音声・動画"
        path={chosen.media}
        disabled={busy}
        onPick={() => choose("media", mediaFilters)}
      />
      <FilePickRow
        label="英語の字幕"
        path={chosen.subtitles}
        disabled={busy}
        onPick={() => choose("subtitles", subtitleFilters)}
      />
      <FilePickRow
        label="日本語の字幕（任意）"
        path={chosen.translations}
        disabled={busy}
        onPick={() => choose("translations", subtitleFilters)}
        onClear={clearTranslations}
      />
      {pickFailure && <Alert severity="error">{pickFailure}</Alert>}
      <TextField
        label="タイトル"
        value={title}
        onChange={(event) => setTitle(event.target.value)}
        disabled={busy}
      />
      {chosen.subtitles === null && (
        <Typography sx={{ color: "gray" }}>
          英語の字幕を選ぶと、字幕から作った文が時刻と一緒に並びます
        </Typography>
      )}
      {query.isFetching && <CircularProgress size={24} aria-label="読み込み中" />}
      {query.error && (
        <Alert severity="error" role="alert">
          字幕を読めませんでした: {failureText(query.error)}
        </Alert>
      )}
      {query.data && query.data.warnings.length > 0 && (
        <Alert severity="warning">
          {query.data.warnings.map((warning, index) => (
            <div key={index}>{warning}</div>
          ))}
        </Alert>
      )}
      {query.data && (
        <SentenceDraft
          key={query.dataUpdatedAt}
          initial={query.data.sentences}
          title={title}
          mediaPath={chosen.media}
          blocker={chosen.media === null ? "音声・動画ファイルを選んでください" : undefined}
          creation={creation}
        />
      )}
    </Stack>
  );
}

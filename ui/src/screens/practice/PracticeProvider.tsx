import { useEffect } from "react";
import { useSearchParams } from "react-router";
import { useLibraryFiles } from "../../client/cachedQueries";
import { useLog } from "../../client/LogContext";
import type { LibraryWithMeta, SentenceInfo } from "../../client/types";
import { DictationView } from "./dictation/DictationView";
import { PracticeEndScreen } from "./end/PracticeEndScreen";
import { PracticeContext } from "./PracticeContext";
import { PracticeState, type PracticeStatus, type ResultRecord } from "./PracticeState";
import { PracticeStartScreen } from "./start/PracticeStartScreen";
import { usePracticeRun } from "./usePracticeRun";
import { useSentencePlayer } from "./useSentencePlayer";

// Initial values for tests and previews; the application passes none.
export interface PracticeDefaults {
  defaultFilePath?: string;
  defaultStatus?: PracticeStatus;
  defaultResults?: ResultRecord[];
  defaultSentenceId?: number;
  defaultSentences?: SentenceInfo[];
}

// The practice of the library named by the page's "path" parameter: the
// start panel, the dictation or the end screen, by the run's status.
export function PracticeProvider(defaults: PracticeDefaults) {
  const [params] = useSearchParams();
  const path = params.get("path") ?? defaults.defaultFilePath;
  const log = useLog();
  const { data, error } = useLibraryFiles();
  if (error) throw log.error(error);
  const library = data?.libraryWithMetas.find((candidate) => candidate.path === path);
  if (!library) return null;
  return <PracticeRun library={library} defaults={defaults} />;
}

function PracticeRun({
  library,
  defaults,
}: {
  library: LibraryWithMeta;
  defaults: PracticeDefaults;
}) {
  const { playSentence } = useSentencePlayer();
  const [practice, setLibrary] = usePracticeRun(() =>
    PracticeState.create(playSentence, library, {
      status: defaults.defaultStatus,
      results: defaults.defaultResults,
      idx: defaults.defaultSentenceId,
      sentences: defaults.defaultSentences,
    }),
  );

  useEffect(() => {
    if (practice.libraryWithMeta !== library) setLibrary(library);
  }, [library, practice.libraryWithMeta, setLibrary]);

  return (
    <PracticeContext.Provider value={practice}>
      {practice.status === "title" && <PracticeStartScreen />}
      {practice.status === "main" && <DictationView />}
      {practice.status === "result" && <PracticeEndScreen />}
    </PracticeContext.Provider>
  );
}

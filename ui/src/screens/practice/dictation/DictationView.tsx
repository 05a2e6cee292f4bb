import { useRef, useState } from "react";
import { insertStudyLogWrite, useCachedWrite } from "../../../client/cachedWrites";
import { useLog } from "../../../client/LogContext";
import type { StudyMistake } from "../../../client/types";
import { usePreferences } from "../../../preferences/usePreferences";
import { phrasePausesOn } from "../../../preferences/listening";
import { rateField } from "../../../preferences/speed";
import { CenteredBox } from "../../../shell/CenteredBox";
import { usePractice } from "../PracticeContext";
import { sentenceKey, trimNonLetters } from "../../../sentences/sentences";
import { DictationCard } from "./DictationCard";
import { Stopwatch } from "./Stopwatch";

// The dictation of the run's current sentence: counts its replays and hints,
// counts its mistakes, times it, and writes its study record when it is
// completed, with the listening speed and pauses between phrases in effect then.
export function DictationView() {
  const practice = usePractice();
  const insertStudyLog = useCachedWrite(insertStudyLogWrite);
  const log = useLog();
  const preferences = usePreferences();
  const counts = useRef({ audioCount: 0, hintCount: 0 });
  const mistakes = useRef<StudyMistake[]>([]);
  const [startedMs, setStartedMs] = useState(() => Date.now());
  const [isRunning, setRunning] = useState(true);
  const sentence = practice.currentSentence;
  if (!sentence || practice.idx === undefined) return null;

  const onCompleted = (elapsedMs: number) => {
    const record = {
      id: sentenceKey(sentence),
      ...counts.current,
      durationMs: elapsedMs,
      mistakeCount: mistakes.current.length,
    };
    insertStudyLog({
      filePath: practice.libraryWithMeta.path,
      sentenceId: record.id,
      audioCount: record.audioCount,
      hintCount: record.hintCount,
      durationMs: record.durationMs,
      createdAt: Date.now(),
      ...(mistakes.current.length > 0 && { mistakes: mistakes.current }),
      ...rateField(preferences.current().playbackRate),
      ...(phrasePausesOn(preferences.current()) && { phrasePauses: true }),
    }).catch((error: unknown) => log.error(error));
    setRunning(false);
    practice.pushResult(record);
  };

  const onGoNext = () => {
    practice.next();
    counts.current = { audioCount: 0, hintCount: 0 };
    mistakes.current = [];
    setStartedMs(Date.now());
    setRunning(true);
  };

  return (
    <CenteredBox>
      <Stopwatch isRunning={isRunning} startedMs={startedMs} intervalMs={100}>
        <DictationCard
          key={practice.idx}
          answer={sentence.text}
          translation={sentence.translation}
          progress={{ current: practice.idx + 1, total: practice.sentences.length }}
          onGoNext={onGoNext}
          onCompleted={onCompleted}
          onQuit={practice.goResult}
          onHint={() => counts.current.hintCount++}
          onExtraAudio={() => counts.current.audioCount++}
          onDictionary={(selected) => practice.addDictionaryWord(trimNonLetters(selected))}
          playAudio={practice.playAudio}
          playPhrase={practice.playPhrase}
          onMistake={(mistake) => void mistakes.current.push(mistake)}
        />
      </Stopwatch>
    </CenteredBox>
  );
}

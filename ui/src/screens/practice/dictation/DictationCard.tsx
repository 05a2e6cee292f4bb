import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { useState } from "react";
import { useClient } from "../../../client/ClientContext";
import type { StudyMistake } from "../../../client/types";
import { phrasePausesOn } from "../../../preferences/listening";
import { usePreferences } from "../../../preferences/usePreferences";
import { RaisedCard } from "../../../shell/RaisedCard";
import { useSelectionLookup } from "../../../shell/useSelectionLookup";
import { AnswerLine } from "./AnswerLine";
import { DictationButtons } from "./DictationButtons";
import { Guidance } from "./Guidance";
import { StudyStatus } from "./StudyStatus";
import { useStopwatchReader } from "./Stopwatch";
import { useDictationInput } from "./useDictationInput";
import type { PhraseRange } from "../phrase";

export interface DictationCardProps {
  answer: string;
  translation: string;
  progress: { current: number; total: number };
  onGoNext: () => void;
  onCompleted: (elapsedMs: number) => void;
  onQuit: () => void;
  onHint: () => void;
  onExtraAudio: () => void;
  onDictionary: (selected: string) => void;
  playAudio: () => void;
  playPhrase?: (phrase: PhraseRange) => void;
  onMistake?: (mistake: StudyMistake) => void;
}

// One sentence being typed: the guidance, the answer as typed so far, the
// translation once done, the buttons, the mistakes, the study time and the
// progress.
export function DictationCard(props: DictationCardProps) {
  const { answer, translation, progress } = props;
  const client = useClient();
  const readStopwatch = useStopwatchReader();
  const [mistakeCount, setMistakeCount] = useState(0);
  const { current, setPhrasePauses } = usePreferences();
  const { form, input, done, hint, replay, replayPhrase } = useDictationInput(answer, {
    ...props,
    togglePhrasePauses: () => setPhrasePauses(!phrasePausesOn(current())),
    onCompleted: () => props.onCompleted(readStopwatch().sinceMs),
    onMistake: (mistake) => {
      setMistakeCount((count) => count + 1);
      props.onMistake?.(mistake);
    },
  });

  useSelectionLookup((selected) => {
    client.searchInDictionary({ text: selected }).catch(() => undefined);
    props.onDictionary(selected);
  });

  return (
    <RaisedCard sx={{ width: "80%", px: 3, py: 1 }}>
      <Typography>{new Guidance(form.text, input).text()}</Typography>
      <Stack sx={{ alignItems: "center" }}>
        <AnswerLine answer={form.text} input={input} />
        <Typography sx={{ opacity: done ? 1 : 0 }}>{translation}</Typography>
        <DictationButtons
          done={done}
          onQuit={props.onQuit}
          replay={replay}
          replayPhrase={replayPhrase}
          hint={hint}
          onGoNext={props.onGoNext}
        />
      </Stack>
      <StudyStatus current={progress.current} total={progress.total} mistakeCount={mistakeCount} />
    </RaisedCard>
  );
}

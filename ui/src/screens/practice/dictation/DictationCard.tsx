import Button from "@mui/material/Button";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { useClient } from "../../../client/ClientContext";
import { RaisedCard } from "../../../shell/RaisedCard";
import { useSelectionLookup } from "../../../shell/useSelectionLookup";
import { AnswerLine } from "./AnswerLine";
import { Guidance } from "./Guidance";
import { StudyStatus } from "./StudyStatus";
import { useStopwatch } from "./Stopwatch";
import { useDictationInput } from "./useDictationInput";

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
}

// One sentence being typed: the guidance, the answer as typed so far, the
// translation once done, the buttons, the study time and the progress.
export function DictationCard(props: DictationCardProps) {
  const { answer, translation, progress, onQuit } = props;
  const client = useClient();
  const { sinceMs } = useStopwatch();
  const { input, done, hint, replay } = useDictationInput(answer, {
    ...props,
    onCompleted: () => props.onCompleted(sinceMs),
  });

  useSelectionLookup((selected) => {
    client.searchInDictionary({ text: selected }).catch(() => undefined);
    props.onDictionary(selected);
  });

  return (
    <RaisedCard sx={{ width: "80%", px: 3, py: 1 }}>
      <Typography>{new Guidance(answer, input).text()}</Typography>
      <Stack sx={{ alignItems: "center" }}>
        <AnswerLine answer={answer} input={input} />
        <Typography sx={{ opacity: done ? 1 : 0 }}>{translation}</Typography>
        {/* Labels as written: the kit would upper-case "Ctrl+s". */}
        <Stack direction="row" sx={{ mt: 2, "& > button": { mx: 1, textTransform: "none" } }}>
          <Button variant="outlined" color="secondary" onClick={onQuit}>
            やめる
          </Button>
          <Button variant="outlined" onClick={replay}>
            もう一度聞く(Ctrl+s)
          </Button>
          {done ? (
            <Button variant="contained" onClick={props.onGoNext}>
              次に進む (Enter)
            </Button>
          ) : (
            <Button variant="outlined" onClick={hint}>
              ヒント(Ctrl+d)
            </Button>
          )}
        </Stack>
      </Stack>
      <StudyStatus current={progress.current} total={progress.total} />
    </RaisedCard>
  );
}

import Grid from "@mui/material/Grid";
import { useClient } from "../../client/ClientContext";
import { useLog } from "../../client/LogContext";
import { useWeakWords } from "../../review/useWeakWords";
import { WeakWordsCard } from "./WeakWordsCard";

// The statistics screen's cell of weak words, shown once they have arrived.
export function WeakWordsCell() {
  const client = useClient();
  const log = useLog();
  const weakWords = useWeakWords();
  if (weakWords.error) throw log.error(weakWords.error);
  if (!weakWords.data) return null;

  // A failed look-up has already been written to the console by the client.
  const lookUp = (word: string) =>
    void client.searchInDictionary({ text: word }).catch(() => undefined);
  return (
    <Grid size={12}>
      <WeakWordsCard words={weakWords.data} onLookUp={lookUp} />
    </Grid>
  );
}

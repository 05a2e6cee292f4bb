import type { SentenceInfo } from "../../../client/types";
import { sentenceKey } from "../../../sentences/sentences";
import type { ResultRecord } from "../PracticeState";

export interface ResultRowData {
  sentence: SentenceInfo;
  result: ResultRecord;
}

// Each result of the run, in completion order, with the library sentence it
// was made for. A result whose sentence is no longer in the library (the list
// was fetched again meanwhile) has nothing to show and is left out.
export function resultRows(
  sentences: readonly SentenceInfo[],
  results: readonly ResultRecord[],
): ResultRowData[] {
  const byKey = new Map<string, SentenceInfo>();
  for (const sentence of sentences) {
    if (!byKey.has(sentenceKey(sentence))) byKey.set(sentenceKey(sentence), sentence);
  }
  return results.flatMap((result) => {
    const sentence = byKey.get(result.id);
    return sentence ? [{ sentence, result }] : [];
  });
}

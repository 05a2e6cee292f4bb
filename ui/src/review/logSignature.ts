import type { ReviewLogSignatureRow } from "../client/types";
import type { LogPosition } from "./scheduledCards";

// The sums of a signature part, in the order they are written.
const SUMS = [
  "recordCount",
  "idSum",
  "secondSum",
  "millisecondSum",
  "placedTimeSum",
  "hintSum",
  "audioSum",
  "mistakeSum",
  "durationSum",
  "rateSum",
  "textSum",
] as const satisfies readonly (keyof ReviewLogSignatureRow)[];

// What the signature query tells: the signature of the records up to the
// kept id, and the position of the whole log (its last id, and the
// signature up to it: the two parts added).
export interface LogSignature {
  kept: string;
  whole: LogPosition;
}

const written = (sums: readonly number[]) => sums.join(" ");

export function logSignature(rows: readonly ReviewLogSignatureRow[]): LogSignature {
  const part = (name: ReviewLogSignatureRow["part"]) => {
    const row = rows.find((each) => each.part === name);
    if (!row) throw new Error(`the study log's signature has no ${name} part`);
    return row;
  };
  const kept = part("kept");
  const after = part("after");
  const keptSums = SUMS.map((name) => kept[name]);
  return {
    kept: written(keptSums),
    whole: {
      lastId: Math.max(kept.lastId ?? 0, after.lastId ?? 0),
      signature: written(keptSums.map((sum, i) => sum + after[SUMS[i]])),
    },
  };
}

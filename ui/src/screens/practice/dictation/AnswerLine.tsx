import Typography from "@mui/material/Typography";
import { memo } from "react";
import type { Theme } from "@mui/material/styles";
import { statusColors } from "../../../shell/statusColors";

// The characters are styled once, on the paragraph, by class: a key press
// then costs no style computation per character.
const lineSx = (theme: Theme) => {
  const colors = statusColors(theme);
  return {
    whiteSpace: "pre-wrap",
    m: 0,
    "& > span": { fontFamily: "Roboto Mono", fontSize: "30px", padding: "1px" },
    "& > .pending": { color: colors.rest },
    "& > .correct": { color: colors.done },
    "& > .wrong": { color: colors.studying },
    "& > .wrong-space": { backgroundColor: colors.studying },
  } as const;
};

// One position of the answer: what the learner may see of it. Memoised, so
// a key press re-renders only the positions whose typed character changed.
const AnswerChar = memo(function AnswerChar({
  expected,
  typed,
}: {
  expected: string;
  typed?: string;
}) {
  if (typed === undefined) {
    if (expected === " ") return <span> </span>;
    return <span className="pending">_</span>;
  }
  if (typed === expected) return <span className="correct">{typed}</span>;
  if (typed === " ") return <span className="wrong-space"> </span>;
  return <span className="wrong">{typed}</span>;
});

// The answer as the learner builds it: correct characters in green, a wrong
// one in orange (a wrong space as an orange block), the rest as underscores
// that show each word's length, and the spaces.
export const AnswerLine = memo(function AnswerLine({
  answer,
  input,
}: {
  answer: string;
  input: string;
}) {
  const expected = [...answer];
  const typed = [...input];
  return (
    <Typography component="p" sx={lineSx} data-testid="answer-line">
      {expected.map((char, i) => (
        <AnswerChar key={i} expected={char} typed={typed[i]} />
      ))}
    </Typography>
  );
});

import Box from "@mui/material/Box";
import Typography from "@mui/material/Typography";
import { sentenceTokens } from "../../../sentences/sentences";
import { statusColors } from "../../../shell/statusColors";

// The sentence with every token that was looked up in the dictionary during
// the run in orange bold.
export function HighlightedSentence({
  text,
  dictionaryWords,
}: {
  text: string;
  dictionaryWords: readonly string[];
}) {
  const lookedUp = new Set(dictionaryWords);
  return (
    <Typography variant="h6">
      {sentenceTokens(text).map((token, index) => {
        const highlighted = lookedUp.has(token);
        return (
          <Box
            component="span"
            key={index}
            sx={{
              color: (theme) =>
                highlighted ? statusColors(theme).studying : statusColors(theme).text,
              fontWeight: highlighted ? "bold" : "normal",
            }}
          >
            {token}
          </Box>
        );
      })}
    </Typography>
  );
}

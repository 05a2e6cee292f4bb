import Box from "@mui/material/Box";
import Chip from "@mui/material/Chip";
import Stack from "@mui/material/Stack";
import type { WeakWord } from "../../review/weakWords";
import { StatCard } from "../../shell/StatCard";

export interface WeakWordsCardProps {
  words: readonly WeakWord[];
  onLookUp: (word: string) => void;
}

// The most often mistyped words with how many sentences each was mistyped in;
// a click looks the word up in the dictionary.
export function WeakWordsCard({ words, onLookUp }: WeakWordsCardProps) {
  return (
    <StatCard caption="苦手な単語">
      <Stack
        component="ul"
        direction="row"
        aria-label="weak words"
        sx={{
          flexWrap: "wrap",
          gap: 1,
          justifyContent: "center",
          listStyle: "none",
          m: 0,
          mb: 1,
          p: 0,
        }}
      >
        {words.map(({ word, count }) => (
          <li key={word}>
            <Chip
              variant="outlined"
              onClick={() => onLookUp(word)}
              label={
                <>
                  {word}{" "}
                  <Box component="span" sx={{ color: "text.secondary" }}>
                    {count}
                  </Box>
                </>
              }
            />
          </li>
        ))}
      </Stack>
    </StatCard>
  );
}

import CardActionArea from "@mui/material/CardActionArea";
import Stack from "@mui/material/Stack";
import Typography from "@mui/material/Typography";
import { createSearchParams, useNavigate } from "react-router";
import { liveFetchOptions, useStudyLogFileSummary } from "../../client/cachedQueries";
import type { LibraryWithMeta, StudyLogFileSummary } from "../../client/types";
import { useDueSentences } from "../../review/useDueSentences";
import { floorPercent } from "../../shell/percent";
import { RaisedCard } from "../../shell/RaisedCard";
import { StudyProgressBar } from "../../shell/StudyProgressBar";

// A long title or path (a file name has no spaces) breaks where it must
// rather than running out of the card; a figure's label never breaks, the
// row of them wraps between labels instead.
const breakAnywhere = { overflowWrap: "anywhere" } as const;
const label = { whiteSpace: "nowrap" } as const;

export interface LibraryCardProps {
  libraryWithMeta: LibraryWithMeta;
  // Figures to show instead of the study log's; the application never
  // passes them.
  studySummary?: StudyLogFileSummary;
}

// One library with its progress and the number of its sentences due for
// review; a click opens its practice.
export function LibraryCard({ libraryWithMeta, studySummary }: LibraryCardProps) {
  const navigate = useNavigate();
  const { data, error } = useStudyLogFileSummary(libraryWithMeta.relativePath, liveFetchOptions);
  const due = useDueSentences(libraryWithMeta);
  if (error) throw error;
  if (due.error) throw due.error;
  const summary = studySummary ?? data?.[0];
  if (!summary) return null;

  const total = libraryWithMeta.library.sentenceInfos.length;
  const completed = summary.completedSentenceCount;
  const studying = summary.studyingSentenceCount;
  const open = () =>
    void navigate({
      pathname: "/dictation",
      search: createSearchParams({ path: libraryWithMeta.path }).toString(),
    });

  return (
    <RaisedCard>
      <CardActionArea onClick={open} sx={{ px: 3, py: 1 }}>
        <Stack>
          <Typography variant="h6" sx={breakAnywhere}>
            {libraryWithMeta.library.title}
          </Typography>
          <Typography variant="body2" sx={breakAnywhere}>
            {libraryWithMeta.path}
          </Typography>
          <Stack direction="row" useFlexGap sx={{ pt: 1, flexWrap: "wrap", columnGap: 1 }}>
            <Typography variant="body2" sx={label}>{`全文章数: ${total}`}</Typography>
            <Typography variant="body2" sx={label}>
              {`学習済み: ${floorPercent(completed, total)}%`}
            </Typography>
            <Typography variant="body2" sx={label}>
              {`学習中: ${floorPercent(studying, total)}%`}
            </Typography>
            {due.data && (
              <Typography variant="body2" sx={label}>{`復習: ${due.data.length}`}</Typography>
            )}
          </Stack>
          <StudyProgressBar
            greenCnt={completed}
            orangeCnt={studying}
            grayCnt={Math.max(total - studying - completed, 0)}
          />
        </Stack>
      </CardActionArea>
    </RaisedCard>
  );
}

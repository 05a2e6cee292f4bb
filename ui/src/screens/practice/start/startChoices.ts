import { RUN_SIZE, runSize, type StartCounts, unstudiedCount } from "./sentenceChoices";

export interface StartChoice {
  key: string;
  label: string;
  shown: boolean;
  choose: () => void;
}

export interface StartChoiceActions {
  onInOrderFromFrontCliced: () => void;
  onNewClicked: () => void;
  onStudyingClicked: () => void;
  onRandomClicked: () => void;
  // Runs the sentences due for review; without it the choice is not offered.
  onReviewClicked?: () => void;
}

export interface ReviewCount {
  // How many sentences are due for review.
  reviewCnt?: number;
}

// The ways to pick a run, in button order, with the digit key of each and
// whether it is offered for these counts: the four selections, then the
// review of the due sentences.
export function startChoices(
  counts: StartCounts & ReviewCount,
  actions: StartChoiceActions,
): StartChoice[] {
  const unstudied = unstudiedCount(counts);
  const review = runSize(counts.reviewCnt ?? 0);
  const { onReviewClicked } = actions;
  return [
    {
      key: "1",
      label: "先頭から順にすべて (1)",
      shown: true,
      choose: actions.onInOrderFromFrontCliced,
    },
    {
      key: "2",
      label: `未学習の文章から ${runSize(unstudied)} 回 (2)`,
      shown: unstudied > 0,
      choose: actions.onNewClicked,
    },
    {
      key: "3",
      label: `苦手なものから ${runSize(counts.studyingCnt)} 回 (3)`,
      shown: counts.studyingCnt !== 0,
      choose: actions.onStudyingClicked,
    },
    {
      key: "4",
      label: `ランダムに ${RUN_SIZE} 回 (4)`,
      shown: true,
      choose: actions.onRandomClicked,
    },
    {
      key: "5",
      label: `復習 ${review} 回 (5)`,
      shown: review > 0 && onReviewClicked !== undefined,
      choose: () => onReviewClicked?.(),
    },
  ];
}

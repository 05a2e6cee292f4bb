// What the due-list benchmark loads into its page: the interface's own
// schedule code and the sample study history of the interface tests.
export {
  dueSentences,
  keepScheduledCards,
  readScheduledCards,
} from "../ui/src/review/schedule";
export { CARDS_STORAGE_KEY } from "../ui/src/review/pageCardStore";
export { studyHistory } from "../ui/src/test/studyHistory";

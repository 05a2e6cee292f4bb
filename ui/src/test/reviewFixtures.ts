import type { LibraryWithMeta, SentenceInfo } from "../client/types";
import type { CardText } from "../review/cardText";
import { joinedPorts } from "../review/joinedPorts";
import { parseKeptCards, serializeKeptCards } from "../review/pageCardStore";
import { ScheduleClient } from "../review/scheduleClient";
import type { CardStore } from "../review/scheduledCards";
import { serveSchedule } from "../review/serveSchedule";

// A YAML library at `relativePath` below the library folder, holding `sentenceInfos`.
export const libraryOf = (
  relativePath: string,
  sentenceInfos: SentenceInfo[],
): LibraryWithMeta => ({
  path: `/l/${relativePath}`,
  relativePath,
  filetype: "file",
  library: { title: relativePath, description: "", sentenceInfos },
});

// A card store holding the written text, as the page's storage does.
export function textCardStore(): CardStore & { text: string | null } {
  return {
    text: null,
    load() {
      return parseKeptCards(this.text);
    },
    save(kept) {
      this.text = serializeKeptCards(kept);
    },
  };
}

// The cards' text held here, as the page's storage holds it.
export function heldCardText(): CardText & { text: string | null } {
  return {
    text: null,
    read() {
      return this.text;
    },
    write(text) {
      this.text = text;
    },
  };
}

// A review schedule whose worker side runs in this thread, over the same
// messages as the page's worker, its cards' text kept in `text`.
export function inProcessSchedule(text: CardText = heldCardText()): ScheduleClient {
  const [page, worker] = joinedPorts();
  serveSchedule(worker);
  return new ScheduleClient(page, text);
}

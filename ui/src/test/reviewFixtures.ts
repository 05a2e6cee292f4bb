import type { LibraryWithMeta, SentenceInfo } from "../client/types";
import { parseKeptCards, serializeKeptCards } from "../review/pageCardStore";
import type { CardStore } from "../review/scheduledCards";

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

// The key of the review schedule's cards in the page's storage.
export const CARDS_STORAGE_KEY = "quillora.review.cards";

// Where the cards' text is kept from one start of the window to the next:
// read when the schedule opens, written whenever the cards change.
export interface CardText {
  read(): string | null;
  write(text: string): void;
}

// The page's local storage, or nothing where the page may not use it.
function pageStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

// Whether the page's storage holds the cards' text, read from its keys alone
// (the text of a long log's cards runs to megabytes).
export function cardTextKept(): boolean {
  try {
    const storage = pageStorage();
    if (!storage) return false;
    for (let i = 0; i < storage.length; i++) {
      if (storage.key(i) === CARDS_STORAGE_KEY) return true;
    }
    return false;
  } catch {
    return false;
  }
}

// The cards' text in the page's local storage, which the window keeps from
// one start to the next. A failed write (the storage full or refused) leaves
// no cards behind rather than old ones.
export const pageCardText: CardText = {
  read() {
    try {
      return pageStorage()?.getItem(CARDS_STORAGE_KEY) ?? null;
    } catch {
      return null;
    }
  },
  write(text) {
    const storage = pageStorage();
    try {
      storage?.setItem(CARDS_STORAGE_KEY, text);
    } catch {
      storage?.removeItem(CARDS_STORAGE_KEY);
    }
  },
};

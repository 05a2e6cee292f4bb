import { type Card, createEmptyCard, fsrs, type Grade } from "ts-fsrs";

// The scheduler with its default parameters.
const scheduler = fsrs();

// One review as the scheduler takes it.
export interface Review {
  at: number;
  grade: Grade;
}

// A card and the reviews it was made from.
interface FedCard {
  reviews: Review[];
  card: Card;
}

// The card each sentence reached, kept between computations. The records are
// fetched afresh each time a screen showing reviews is shown or the window
// regains focus, and between two fetches a sentence's records at most gain
// new ones at the end; feeding the scheduler is what takes the time, so only
// the new reviews are fed. A card is reused only while the reviews it was
// made from are still the first ones of the sentence, unchanged.
export class ScheduledCards {
  private readonly cards = new Map<string, FedCard>();

  // When the sentence under `key` is next due after `reviews` (oldest first,
  // at least one).
  dueAt(key: string, reviews: readonly Review[]): number {
    const kept = this.cards.get(key);
    const fed = kept && startsWith(reviews, kept.reviews) ? kept : undefined;
    let card: Card = fed?.card ?? createEmptyCard(new Date(reviews[0].at));
    const from = fed?.reviews.length ?? 0;
    for (let i = from; i < reviews.length; i++) {
      card = scheduler.next(card, new Date(reviews[i].at), reviews[i].grade).card;
    }
    if (from < reviews.length || !fed) this.cards.set(key, { reviews: [...reviews], card });
    return card.due.getTime();
  }
}

function startsWith(reviews: readonly Review[], prefix: readonly Review[]): boolean {
  if (prefix.length > reviews.length) return false;
  for (let i = 0; i < prefix.length; i++) {
    if (reviews[i].at !== prefix[i].at || reviews[i].grade !== prefix[i].grade) return false;
  }
  return true;
}

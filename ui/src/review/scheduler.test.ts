import { createEmptyCard, fsrs } from "ts-fsrs";
import { describe, expect, it } from "vitest";
import { studyHistory } from "../test/studyHistory";
import { gradeFromTyping } from "./grade";
import { ScheduledCards } from "./scheduledCards";

describe("the scheduler as the due list drives it", () => {
  it("gives every sentence of a long history the due time ts-fsrs gives as it comes", () => {
    const { sentences, records } = studyHistory();
    const plain = fsrs();
    const cards = new ScheduledCards();
    const bySentence = new Map<string, ReturnType<typeof records>>();
    for (const record of records(20_000)) {
      bySentence.set(record.sentenceId, [...(bySentence.get(record.sentenceId) ?? []), record]);
    }
    const states = new Set<number>();
    for (const sentence of sentences) {
      const history = bySentence.get(sentence.id!)!;
      const at = history.map((record) => record.createdAt);
      const grade = history.map((record) => gradeFromTyping(sentence.text.length, record));
      let card = createEmptyCard(new Date(at[0]));
      at.forEach((time, i) => {
        card = plain.next(card, new Date(time), grade[i]).card;
        states.add(card.state);
      });
      expect(cards.dueAt(sentence.id!, { at, grade }), sentence.id!).toBe(card.due.getTime());
    }
    // Learning, review and relearning cards were all scheduled.
    expect(states.size).toBe(3);
  });
});

import type { LibraryWithMeta, SentenceInfo } from "../../client/types";
import type { PhraseRange } from "./phrase";

export type PracticeStatus = "title" | "main" | "result";

// One sentence completed in a run.
export interface ResultRecord {
  id: string;
  audioCount: number;
  hintCount: number;
  durationMs: number;
  // Wrong key presses; absent counts as none.
  mistakeCount?: number;
}

// Plays one sentence of a library, or only the given phrase of it; nobody
// waits for the promise.
export type SentencePlayer = (
  library: LibraryWithMeta,
  sentence: SentenceInfo,
  phrase?: PhraseRange,
) => Promise<unknown>;

// An operation either gives the next state or says why it could not apply;
// a refused operation leaves the state as it was.
export type PracticeOutcome = { ok: true; state: PracticeState } | { ok: false; error: string };

interface Fields {
  status: PracticeStatus;
  player: SentencePlayer;
  libraryWithMeta?: LibraryWithMeta;
  sentences: readonly SentenceInfo[];
  idx?: number;
  results: readonly ResultRecord[];
  dictionaryWords: readonly string[];
}

export interface InitialPractice {
  status?: PracticeStatus;
  sentences?: readonly SentenceInfo[];
  idx?: number;
  results?: readonly ResultRecord[];
}

const ok = (state: PracticeState): PracticeOutcome => ({ ok: true, state });
const refused = (error: string): PracticeOutcome => ({ ok: false, error });

// The controller of one practice run, as an immutable value: every operation
// returns a new state. Playback is requested without waiting; the state
// changes at once whatever becomes of the sound.
export class PracticeState implements Readonly<Fields> {
  readonly status: PracticeStatus;
  readonly player: SentencePlayer;
  readonly libraryWithMeta?: LibraryWithMeta;
  readonly sentences: readonly SentenceInfo[];
  readonly idx?: number;
  readonly results: readonly ResultRecord[];
  readonly dictionaryWords: readonly string[];

  private constructor(fields: Fields) {
    this.status = fields.status;
    this.player = fields.player;
    this.libraryWithMeta = fields.libraryWithMeta;
    this.sentences = fields.sentences;
    this.idx = fields.idx;
    this.results = fields.results;
    this.dictionaryWords = fields.dictionaryWords;
  }

  static create(
    player: SentencePlayer,
    libraryWithMeta?: LibraryWithMeta,
    initial: InitialPractice = {},
  ): PracticeState {
    return new PracticeState({
      status: initial.status ?? "title",
      player,
      libraryWithMeta,
      sentences: initial.sentences ?? [],
      idx: initial.idx,
      results: initial.results ?? [],
      dictionaryWords: [],
    });
  }

  private with(changes: Partial<Fields>): PracticeState {
    return new PracticeState({ ...this.fields(), ...changes });
  }

  private fields(): Fields {
    const { status, player, libraryWithMeta, sentences, idx, results, dictionaryWords } = this;
    return { status, player, libraryWithMeta, sentences, idx, results, dictionaryWords };
  }

  get currentSentence(): SentenceInfo | undefined {
    return this.idx === undefined ? undefined : this.sentences[this.idx];
  }

  get canPlay(): boolean {
    return (
      this.libraryWithMeta !== undefined &&
      this.idx !== undefined &&
      this.idx >= 0 &&
      this.idx < this.sentences.length
    );
  }

  setLibraryWithMeta(libraryWithMeta: LibraryWithMeta): PracticeState {
    return this.with({ libraryWithMeta });
  }

  // Results and looked-up words are kept: they are empty after reset or
  // creation. An empty list starts nothing.
  start(sentences: readonly SentenceInfo[]): PracticeOutcome {
    if (this.status !== "title") return refused("status is not title");
    if (!this.libraryWithMeta) return refused("libraryWithMeta is undefined");
    if (sentences.length === 0) return ok(this);
    this.request(this.libraryWithMeta, sentences[0]);
    return ok(this.with({ status: "main", sentences, idx: 0 }));
  }

  nextSentence(): PracticeOutcome {
    if (this.status !== "main") return refused("status is not main");
    if (this.idx === undefined) return refused("idx is undefined");
    const idx = this.idx + 1;
    if (idx >= this.sentences.length) return ok(this.with({ status: "result", idx: undefined }));
    if (this.libraryWithMeta) this.request(this.libraryWithMeta, this.sentences[idx]);
    return ok(this.with({ idx }));
  }

  goResult(): PracticeOutcome {
    if (this.status !== "main") return refused("status is not main");
    return ok(this.with({ status: "result", idx: undefined }));
  }

  reset(): PracticeState {
    return this.with({
      status: "title",
      idx: undefined,
      sentences: [],
      results: [],
      dictionaryWords: [],
    });
  }

  pushResult(record: ResultRecord): PracticeState {
    return this.with({ results: [...this.results, record] });
  }

  // Plays the current sentence again; the state does not change.
  play(): PracticeOutcome {
    const sentence = this.currentSentence;
    if (!this.canPlay || !this.libraryWithMeta || !sentence) return refused("cannot play");
    this.request(this.libraryWithMeta, sentence);
    return ok(this);
  }

  // Plays a phrase of the current sentence; the state does not change.
  playPhrase(phrase: PhraseRange): PracticeOutcome {
    const sentence = this.currentSentence;
    if (!this.canPlay || !this.libraryWithMeta || !sentence) return refused("cannot play");
    this.request(this.libraryWithMeta, sentence, phrase);
    return ok(this);
  }

  addDictionaryWord(word: string): PracticeState {
    if (this.dictionaryWords.includes(word)) return this;
    return this.with({ dictionaryWords: [...this.dictionaryWords, word] });
  }

  // Fire and forget: the client has already written a failed call to the
  // console, and a refused playback leaves the learner free to replay.
  private request(library: LibraryWithMeta, sentence: SentenceInfo, phrase?: PhraseRange): void {
    (phrase ? this.player(library, sentence, phrase) : this.player(library, sentence)).catch(
      () => undefined,
    );
  }
}

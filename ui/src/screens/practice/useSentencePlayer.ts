import { useCallback } from "react";
import type { Client } from "../../client/Client";
import { useClient } from "../../client/ClientContext";
import type { LibraryWithMeta, SentenceInfo } from "../../client/types";
import { usePreferences } from "../../preferences/usePreferences";
import { listeningFields } from "../../preferences/listening";
import { defaultSpeed, rateField } from "../../preferences/speed";
import type { SentencePlayer } from "./PracticeState";
import { type PhraseRange, shareOf } from "./phrase";

// What a playback adds to the speed: the listening aids, each present only
// when not at its default, and the phrase to play instead of the whole.
export interface PlaybackExtras {
  phrasePauses?: boolean;
  repeatCount?: number;
  phrase?: PhraseRange;
}

// Has a sentence heard: a ZIP library's recording is played from the archive
// unless the sentence is marked as having none (an empty audioPath); every
// other sentence is read by the speech synthesiser. Both at the given speed;
// at 1.0 the request carries none, and without extras none of theirs. A
// phrase is spoken as its own text, or played as its share of the recording.
export function playSentenceWith(
  client: Client,
  library: LibraryWithMeta,
  sentence: SentenceInfo,
  speed: number = defaultSpeed,
  extras: PlaybackExtras = {},
): Promise<unknown> {
  const { phrase, ...listening } = extras;
  const rate = { ...rateField(speed), ...listening };
  const text = phrase ? sentence.text.slice(phrase.from, phrase.to) : sentence.text;
  const span = phrase && { span: shareOf(sentence.text, phrase) };
  const speak = () => client.speak({ text, ...rate });
  switch (library.filetype) {
    case "file":
      return speak();
    case "zip":
      if (sentence.audioPath === "") return speak();
      if (sentence.id === undefined || sentence.id === null)
        return Promise.reject(new Error("sentenceInfo.id is undefined"));
      return client
        .play({ libraryPath: library.path, sentenceId: sentence.id, ...rate, ...span })
        .then(() => ({}));
    default:
      return Promise.reject(new Error("unknown filetype"));
  }
}

// The player reads the speed and the listening aids at each call: a run keeps
// one player for its whole life, and a change applies from the next playback.
export function useSentencePlayer(): { playSentence: SentencePlayer } {
  const client = useClient();
  const { current } = usePreferences();
  const playSentence = useCallback<SentencePlayer>(
    (library, sentence, phrase) =>
      playSentenceWith(client, library, sentence, current().playbackRate, {
        ...listeningFields(current()),
        ...(phrase && { phrase }),
      }),
    [client, current],
  );
  return { playSentence };
}

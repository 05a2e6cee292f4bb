import { useCallback } from "react";
import type { Client } from "../../client/Client";
import { useClient } from "../../client/ClientContext";
import type { LibraryWithMeta, SentenceInfo } from "../../client/types";
import { usePreferences } from "../../preferences/usePreferences";
import { defaultSpeed, rateField } from "../../preferences/speed";
import type { SentencePlayer } from "./PracticeState";

// Has a sentence heard: a ZIP library's recording is played from the archive
// unless the sentence is marked as having none (an empty audioPath); every
// other sentence is read by the speech synthesiser. Both at the given speed;
// at 1.0 the request carries none.
export function playSentenceWith(
  client: Client,
  library: LibraryWithMeta,
  sentence: SentenceInfo,
  speed: number = defaultSpeed,
): Promise<unknown> {
  const rate = rateField(speed);
  const speak = () => client.speak({ text: sentence.text, ...rate });
  switch (library.filetype) {
    case "file":
      return speak();
    case "zip":
      if (sentence.audioPath === "") return speak();
      if (sentence.id === undefined || sentence.id === null)
        return Promise.reject(new Error("sentenceInfo.id is undefined"));
      return client
        .play({ libraryPath: library.path, sentenceId: sentence.id, ...rate })
        .then(() => ({}));
    default:
      return Promise.reject(new Error("unknown filetype"));
  }
}

// The player reads the speed at each call: a run keeps one player for its
// whole life, and a speed change applies from the next playback.
export function useSentencePlayer(): { playSentence: SentencePlayer } {
  const client = useClient();
  const { current } = usePreferences();
  const playSentence = useCallback<SentencePlayer>(
    (library, sentence) => playSentenceWith(client, library, sentence, current().playbackRate),
    [client, current],
  );
  return { playSentence };
}

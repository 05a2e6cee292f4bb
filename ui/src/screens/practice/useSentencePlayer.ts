import { useCallback } from "react";
import type { Client } from "../../client/Client";
import { useClient } from "../../client/ClientContext";
import type { LibraryWithMeta, SentenceInfo } from "../../client/types";
import type { SentencePlayer } from "./PracticeState";

// Has a sentence heard: a ZIP library's recording is played from the archive
// unless the sentence is marked as having none (an empty audioPath); every
// other sentence is read by the speech synthesiser.
export function playSentenceWith(
  client: Client,
  library: LibraryWithMeta,
  sentence: SentenceInfo,
): Promise<unknown> {
  const speak = () => client.speak({ text: sentence.text });
  switch (library.filetype) {
    case "file":
      return speak();
    case "zip":
      if (sentence.audioPath === "") return speak();
      if (sentence.id === undefined || sentence.id === null)
        return Promise.reject(new Error("sentenceInfo.id is undefined"));
      return client.play({ libraryPath: library.path, sentenceId: sentence.id }).then(() => ({}));
    default:
      return Promise.reject(new Error("unknown filetype"));
  }
}

export function useSentencePlayer(): { playSentence: SentencePlayer } {
  const client = useClient();
  const playSentence = useCallback<SentencePlayer>(
    (library, sentence) => playSentenceWith(client, library, sentence),
    [client],
  );
  return { playSentence };
}

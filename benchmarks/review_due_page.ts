// What the due-list benchmark loads into its page: the interface's own
// schedule code, run on the sample study history of the interface tests (one
// library of 2,000 sentences), against a study log held in the page. The
// log's answers are written as the bridge hands them to the page (JSON text
// with the columns' snake_case names; a part of every record in packed
// columns) before the clock starts; turning them
// into what the client answers (parsing, then the signature's keys
// converted, the records read into columns, as the client does) is timed
// with the computation. What the database does for them is not: it is native.
import type { Client } from "../ui/src/client/Client";
import { toCamelKeys } from "../ui/src/client/keys";
import {
  lastRecordOf,
  recordColumnsFromBridge,
  recordColumnsFromPacked,
  recordRows,
} from "../ui/src/client/recordColumns";
import type {
  LibraryWithMeta,
  RecordPageArgs,
  RecordRangeArgs,
  ReviewRecordRow,
} from "../ui/src/client/types";
import { CARDS_STORAGE_KEY } from "../ui/src/review/cardText";
import {
  keepScheduledCards,
  pageSchedule,
  readScheduledCards,
} from "../ui/src/review/pageSchedule";
import {
  RECORDS_PER_READ,
  readDueTimes,
  recordReads,
} from "../ui/src/review/readDueTimes";
import { dueSentencesOfLibrary } from "../ui/src/review/schedule";
import { studyHistory } from "../ui/src/test/studyHistory";
import {
  type LoggedRecord,
  packedRecordAnswer,
  studyLogClient,
} from "../ui/src/test/studyLog";

const FILE = "bench.quillora.yaml";
const history = studyHistory();
const library: LibraryWithMeta = {
  path: `/bench/${FILE}`,
  relativePath: FILE,
  filetype: "file",
  library: {
    title: "bench",
    description: "",
    sentenceInfos: history.sentences,
  },
};

const snakeText = (rows: readonly object[]) =>
  JSON.stringify(
    rows.map((row) =>
      Object.fromEntries(
        Object.entries(row).map(([key, value]) => [
          key.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`),
          value,
        ]),
      ),
    ),
  );

// The first `count` records of the history, the first one typed otherwise
// when `changeFirst` (a log whose signature no longer matches the cards).
function records(count: number, changeFirst = false): ReviewRecordRow[] {
  const rows = history
    .records(count)
    .map((record) => ({ filePath: FILE, ...record }));
  if (changeFirst) rows[0] = { ...rows[0], hintCount: rows[0].hintCount + 1 };
  return rows;
}

// A client answering the two review queries from `log` with the texts
// written beforehand for the kept cards' extent as it stands, each answer
// in a task of its own, as the bridge delivers them.
async function clientOf(log: ReviewRecordRow[]) {
  const answers = studyLogClient(log);
  const keptId = (await pageSchedule().ask("extent"))?.lastId ?? 0;
  const signature = snakeText(
    await answers.fetchReviewLogSignature({ keptId }),
  );
  const lastId = log.length;
  const texts = new Map<string, string>();
  const rangeKey = ({ afterId, lastId }: RecordRangeArgs) =>
    `${afterId} ${lastId}`;
  for (const range of recordReads(keptId, lastId)) {
    texts.set(
      rangeKey(range),
      snakeText(recordRows(await answers.fetchReviewRecords(range))),
    );
  }
  // Every record in log order, a part at a time, each part's text by the
  // record it follows.
  const pageKey = ({ afterAt, afterId }: RecordPageArgs) =>
    `${afterAt} ${afterId}`;
  const pages = new Map<string, string>();
  let after = { afterAt: Number.MIN_SAFE_INTEGER, afterId: 0 };
  for (;;) {
    const args = { ...after, lastId, perRead: RECORDS_PER_READ };
    const part = await answers.fetchReviewRecordPage(args);
    pages.set(
      pageKey(args),
      JSON.stringify(packedRecordAnswer(recordRows(part) as LoggedRecord[])),
    );
    if (part.count < RECORDS_PER_READ) break;
    const last = lastRecordOf(part);
    after = { afterAt: last.createdAt, afterId: last.id };
  }
  const read = async <R>(text: string, convert: (answer: unknown) => R) => {
    await new Promise((resolve) => setTimeout(resolve, 0));
    const begin = performance.now();
    const converted = convert(JSON.parse(text));
    rowsTime += performance.now() - begin;
    return converted;
  };
  const rows = (text: string) =>
    read(text, (answer) => toCamelKeys.conv(answer) as never);
  const columns = (text: string) => read(text, recordColumnsFromBridge);
  const client: Pick<
    Client,
    "fetchReviewLogSignature" | "fetchReviewRecords" | "fetchReviewRecordPage"
  > = {
    fetchReviewLogSignature: () => rows(signature),
    fetchReviewRecords: (range) => columns(texts.get(rangeKey(range))!),
    fetchReviewRecordPage: (args) =>
      read(pages.get(pageKey(args))!, recordColumnsFromPacked),
  };
  return client;
}

// The time spent turning the log's answers into rows since the last timed().
let rowsTime = 0;

// The longest task of the page's thread while `run` goes on: a message sent
// to itself again as soon as it arrives, whose widest gap between two
// arrivals is the longest the thread was held by anything else.
async function longestTask<T>(run: () => Promise<T>): Promise<[T, number]> {
  const channel = new MessageChannel();
  let last = performance.now();
  let longest = 0;
  let running = true;
  let stopped: () => void = () => {};
  const ended = new Promise<void>((resolve) => (stopped = resolve));
  channel.port1.onmessage = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) channel.port2.postMessage(0);
    else stopped();
  };
  channel.port2.postMessage(0);
  const result = await run();
  running = false;
  await ended;
  channel.port1.close();
  return [result, longest];
}

async function timed<T>(
  run: () => Promise<T>,
): Promise<[number, T, number, number]> {
  rowsTime = 0;
  // Begun in a task of its own, after the preparations' one, and bounded by
  // marks for a trace of the page (see the benchmark).
  await new Promise((resolve) => setTimeout(resolve, 0));
  performance.mark("computation begins");
  const begin = performance.now();
  const [result, longest] = await longestTask(run);
  const elapsed = performance.now() - begin;
  performance.mark("computation ends");
  return [elapsed, result, rowsTime, longest];
}

// The reading of the kept cards (at the page's start), then the first
// computation from a log of 20,000 + `added` records, then the writing of
// the cards it made (if any).
export async function firstComputation({
  added,
  forget,
  changeFirst = false,
}: {
  added: number;
  forget: boolean;
  changeFirst?: boolean;
}) {
  if (forget) localStorage.clear();
  // Timed to the worker's answer: it reads the cards, the page's thread only
  // the text it hands over.
  const read = performance.now();
  readScheduledCards();
  await pageSchedule().ask("extent");
  const readTime = performance.now() - read;
  const client = await clientOf(records(20000 + added, changeFirst));
  const [first, dueTimes, rows, longest] = await timed(() =>
    readDueTimes(client, [library]),
  );
  const due = dueSentencesOfLibrary(library, dueTimes, history.now).length;
  const keepBegin = performance.now();
  await keepScheduledCards();
  const keep = performance.now() - keepBegin;
  const kept = localStorage.getItem(CARDS_STORAGE_KEY)?.length ?? 0;
  return { first, rows, longest, read: readTime, keep, kept, due };
}

// After a first computation in the same page: `runs` computations with the
// same log (a screen shown again), then `runs` each with one record more (a
// finished sentence).
export async function recomputations({
  runs,
  added,
}: {
  runs: number;
  added: number;
}) {
  let count = 20000 + added;
  const time = async () => {
    const client = await clientOf(records(count));
    const [elapsed] = await timed(() => readDueTimes(client, [library]));
    return elapsed;
  };
  const same: number[] = [];
  for (let i = 0; i < runs; i++) same.push(await time());
  const grown: number[] = [];
  for (let i = 0; i < runs; i++) {
    count++;
    grown.push(await time());
  }
  return { same, grown };
}

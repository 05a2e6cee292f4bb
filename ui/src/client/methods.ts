import type { Invoke } from "./bridge";
import { toCamelKeys, toSnakeKeys } from "./keys";
import type { QueryName } from "./methodTable";
import { type QueryValue, renderQuery } from "./renderQuery";

export type Method<A, R> = (args: A) => Promise<R>;

// What is logged of a result: the result itself, or for a read of many rows
// their number alone (the console holds on to what it is given, and a bulk
// read of the study log would stay in memory as long as the page): the
// records the result holds when it counts them (an answer of packed columns
// is one row), else the rows of the answer.
export type ResultLog = "result" | "row count";

// How the bridge's answer becomes the method's result.
export type ReadAnswer<R> = (answer: unknown) => R;

const camelCased = <R>(answer: unknown) => toCamelKeys.conv(answer) as R;

function logged(answer: unknown, result: unknown, log: ResultLog): unknown {
  if (log === "result") return result;
  const { count } = (result ?? {}) as { count?: unknown };
  if (typeof count === "number") return { rows: count };
  return Array.isArray(answer) ? { rows: answer.length } : result;
}

// Calls one command through the bridge with the request under "req", logging
// the call, the result read from the answer (by default with its keys
// converted to camelCase; as `log` says) or the failure. A failure is passed
// on as the very value the bridge rejected with.
export function commandMethod<A extends object, R>(
  command: string,
  invoke: Invoke,
  log: ResultLog = "result",
  read: ReadAnswer<R> = camelCased,
): Method<A, R> {
  return (args) => {
    console.log(command, args);
    return callSafely(invoke, command, { req: toSnakeKeys.conv(args) }).then(
      (answer) => {
        const result = read(answer);
        console.log(`${command} response`, logged(answer, result, log));
        return result;
      },
      (failure: unknown) => {
        console.error(`${command} error`, failure);
        throw failure;
      },
    );
  };
}

// Runs one statistics query: renders its template with the arguments as SQL
// string literals and sends the text to fetch_rows_by_query; its rows are
// read as `read` says.
export function queryMethod<A extends object, R>(
  query: QueryName,
  invoke: Invoke,
  templates: Partial<Record<QueryName, string>>,
  log: ResultLog = "result",
  read: ReadAnswer<R> = camelCased,
): Method<A, R> {
  const fetchRowsByQuery = commandMethod<{ sql: string }, R>(
    "fetch_rows_by_query",
    invoke,
    log,
    read,
  );
  return (args) => {
    const template = templates[query];
    let sql: string;
    try {
      if (template === undefined) throw new Error(`no template for query ${query}`);
      sql = renderQuery(template, args as Record<string, QueryValue>);
    } catch (error) {
      console.error(`${query} error`, error);
      return Promise.reject(error);
    }
    console.log(query, sql, args);
    return fetchRowsByQuery({ sql });
  };
}

// Calls a command with an empty argument object: no request wrapper and no
// logging. The result's keys are converted as for every command.
export function plainMethod<R>(command: string, invoke: Invoke): () => Promise<R> {
  return () => callSafely(invoke, command, {}).then((result) => toCamelKeys.conv(result) as R);
}

// A bridge that throws instead of returning a promise still yields a rejection.
function callSafely(invoke: Invoke, command: string, args: object): Promise<unknown> {
  try {
    return Promise.resolve(invoke(command, args));
  } catch (error) {
    return Promise.reject(error);
  }
}

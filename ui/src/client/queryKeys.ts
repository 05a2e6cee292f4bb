import {
  clientMethods,
  type MethodArgs,
  type MethodName,
  queryNames,
  routeName,
} from "./methodTable";

// Cache keys, made from the method table (apart from it, so that the page's
// entry, which loads the table with the client, does not carry them).

// The methods whose results are kept in the query cache.
export type CachedMethodName = {
  [M in MethodName]: (typeof clientMethods)[M] extends { keyArgs: readonly string[] } ? M : never;
}[MethodName];

// The arguments of a cached method that belong in its cache key.
export type KeyArgs<M extends CachedMethodName> = Pick<
  MethodArgs<M>,
  (typeof clientMethods)[M]["keyArgs"][number] & keyof MethodArgs<M>
>;

// The cache key of a cached method's result for these arguments: the
// method's command or query name, then the values of its key arguments.
export function methodQueryKey<M extends CachedMethodName>(
  method: M,
  args: KeyArgs<M>,
): readonly unknown[] {
  const route = clientMethods[method];
  const values = args as Record<string, unknown>;
  return [routeName(route), ...route.keyArgs.map((name: string) => values[name])];
}

// Whether a cache key holds what a statistics query read from the study log.
export function isStudyLogKey(key: readonly unknown[]): boolean {
  return (queryNames as readonly unknown[]).includes(key[0]);
}

import { useState } from "react";
import { staticFetchOptions, useMethodQuery } from "../../client/cachedQueries";
import type { MethodArgs } from "../../client/methodTable";
import { type CachedMethodName, methodQueryKey } from "../../client/queryKeys";

const sameKey = <M extends CachedMethodName>(method: M, a: MethodArgs<M>, b: MethodArgs<M>) =>
  JSON.stringify(methodQueryKey(method, a)) === JSON.stringify(methodQueryKey(method, b));

// A cached read made when the learner asks for it: nothing is read before the
// first ask, and asking again with the same arguments reads again (a file may
// have changed). `dataUpdatedAt` tells each answer apart.
export function useAskedRead<M extends CachedMethodName>(method: M) {
  const [asked, setAsked] = useState<MethodArgs<M>>();
  const query = useMethodQuery(method, asked ?? ({} as MethodArgs<M>), {
    ...staticFetchOptions,
    enabled: asked !== undefined,
  });
  const ask = (args: MethodArgs<M>) => {
    if (asked !== undefined && sameKey(method, args, asked)) void query.refetch();
    else setAsked(args);
  };
  return { query, asked: asked !== undefined, ask };
}

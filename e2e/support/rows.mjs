// Rows of the study log read straight through the bridge, as the statistics
// screens read them.
import assert from "node:assert/strict";

export async function queryRows(devhost, sql) {
  const answer = await devhost.call("fetch_rows_by_query", { req: { sql } });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return answer.body;
}

// A study record is sent without waiting, so it may land a little after the
// screen moves on: reads until at least `count` rows are there, for 5 s.
export async function waitForRows(devhost, sql, count) {
  for (let i = 0; i < 50; i++) {
    const found = await queryRows(devhost, sql);
    if (found.length >= count) return found;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return queryRows(devhost, sql);
}

// Both readers for the devhost of a file's session, looked up at each call:
// the session starts its devhost only before the first test.
export function sessionRows(session) {
  return {
    rows: (sql) => queryRows(session.devhost, sql),
    waitForRows: (sql, count) => waitForRows(session.devhost, sql, count),
  };
}

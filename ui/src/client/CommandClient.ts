import { type Invoke, windowInvoke } from "./bridge";
import type { Client } from "./Client";
import { clientFromTable, type QueryName } from "./methodTable";
import { commandMethod, plainMethod, queryMethod } from "./methods";
import { queryTemplates } from "./queryTemplates";
import { recordColumnsReaders } from "./recordColumns";

// The methods of the class below come from the method table.
export interface CommandClient extends Client {}

// The client the application uses: every method goes through the bridge.
export class CommandClient {
  constructor(
    invoke: Invoke = windowInvoke,
    templates: Partial<Record<QueryName, string>> = queryTemplates,
  ) {
    Object.assign(
      this,
      clientFromTable((_name, route) => {
        switch (route.kind) {
          case "command":
            return commandMethod(route.command, invoke);
          case "query":
            return queryMethod(
              route.query,
              invoke,
              templates,
              "bulk" in route ? "row count" : "result",
              "recordColumns" in route ? recordColumnsReaders[route.recordColumns] : undefined,
            );
          case "plain":
            return plainMethod(route.command, invoke);
        }
      }),
    );
  }
}

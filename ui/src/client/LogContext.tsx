import { createContext, type ReactNode, useContext } from "react";

export interface LogEntry {
  type: "info" | "error";
  content: unknown;
}

// `info` and `error` return their value unchanged so that they can sit inside
// a promise chain.
export interface Log {
  entries(): LogEntry[];
  info<V>(value: V): V;
  error<V>(value: V): V;
}

// Without a provider: entries are kept in one list for the page's lifetime.
export function memoryLog(): Log {
  const entries: LogEntry[] = [];
  return {
    entries: () => entries,
    info(value) {
      entries.push({ type: "info", content: value });
      return value;
    },
    error(value) {
      entries.push({ type: "error", content: value });
      return value;
    },
  };
}

// What the application installs: the console's info and error channels.
export const consoleLog: Log = {
  entries: () => [],
  info(value) {
    console.info(value);
    return value;
  },
  error(value) {
    console.error(value);
    return value;
  },
};

export const LogContext = createContext<Log>(memoryLog());

export function LogProvider({ children }: { children: ReactNode }) {
  return <LogContext.Provider value={consoleLog}>{children}</LogContext.Provider>;
}

export function useLog(): Log {
  return useContext(LogContext);
}

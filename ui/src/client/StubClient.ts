import type { Client } from "./Client";
import { clientFromTable, routeName } from "./methodTable";

const notImplemented = "Method not implemented.";

// The methods of the class below come from the method table.
export interface StubClient extends Client {}

// The client a screen gets when none was provided: every call logs its
// command or query name and fails; toggleDevtools throws at once. The builder
// methods replace one method each and return the same client.
export class StubClient {
  constructor() {
    Object.assign(
      this,
      clientFromTable((_name, route) =>
        route.kind === "plain"
          ? () => {
              throw new Error(notImplemented);
            }
          : (args: unknown) => {
              console.log(routeName(route), args);
              return Promise.reject(new Error(notImplemented));
            },
      ),
    );
  }

  withFetchStudyLogSentenceSummaries(method: Client["fetchStudyLogSentenceSummaries"]): this {
    this.fetchStudyLogSentenceSummaries = method;
    return this;
  }
  withFetchStudyLogFileSummary(method: Client["fetchStudyLogFileSummary"]): this {
    this.fetchStudyLogFileSummary = method;
    return this;
  }
  withFetchTotalStudyLogSummary(method: Client["fetchTotalStudyLogSummary"]): this {
    this.fetchTotalStudyLogSummary = method;
    return this;
  }
  withFetchStudyLogDailySummaries(method: Client["fetchStudyLogDailySummaries"]): this {
    this.fetchStudyLogDailySummaries = method;
    return this;
  }
  withFetchStudyLogFileSummaryDailyStack(
    method: Client["fetchStudyLogFileSummaryDailyStack"],
  ): this {
    this.fetchStudyLogFileSummaryDailyStack = method;
    return this;
  }
  withSpeak(method: Client["speak"]): this {
    this.speak = method;
    return this;
  }
  withLoadLibraryFiles(method: Client["loadLibraryFiles"]): this {
    this.loadLibraryFiles = method;
    return this;
  }
  withDiagnose(method: Client["diagnose"]): this {
    this.diagnose = method;
    return this;
  }
  withReturnError(method: Client["returnError"]): this {
    this.returnError = method;
    return this;
  }
  withPlay(method: Client["play"]): this {
    this.play = method;
    return this;
  }
}

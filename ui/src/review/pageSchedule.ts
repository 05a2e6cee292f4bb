import { pageCardText } from "./cardText";
import { joinedPorts } from "./joinedPorts";
import type { SchedulePort } from "./scheduleCalls";
import { ScheduleClient } from "./scheduleClient";
import { serveSchedule } from "./serveSchedule";

// The worker that feeds the scheduler, on its own thread: the page's thread
// only hands it the records and takes the due times back. Where the page has
// no workers (the interface tests), the same worker side runs in the page.
function scheduleWorker(): { port: SchedulePort; failed(listener: (error: Error) => void): void } {
  if (typeof Worker === "undefined") {
    const [page, worker] = joinedPorts();
    serveSchedule(worker);
    return { port: page, failed: () => {} };
  }
  const worker = new Worker(new URL("./schedule.worker.ts", import.meta.url), {
    type: "module",
    name: "review schedule",
  });
  return {
    port: worker,
    failed(listener) {
      worker.onerror = (event) => {
        event.preventDefault();
        listener(
          new Error(`the review schedule's worker failed: ${event.message || "not loaded"}`),
        );
      };
      worker.onmessageerror = () =>
        listener(new Error("the review schedule's answer was unreadable"));
    },
  };
}

let shared: ScheduleClient | undefined;

// The page's review schedule, one for every screen, with the cards kept in
// the page's storage from one start of the window to the next. Started at
// the first use.
export function pageSchedule(): ScheduleClient {
  if (!shared) {
    const { port, failed } = scheduleWorker();
    const client = new ScheduleClient(port, pageCardText);
    failed((error) => client.fail(error));
    shared = client;
  }
  return shared;
}

// Starts the schedule and has it read the kept cards ahead of the first due
// list, while the page waits for the study log, so that the first
// computation does not.
export function readScheduledCards(): void {
  pageSchedule()
    .ask("read")
    .catch(() => {});
}

// Writes the cards made since the last write at once rather than shortly
// after; settled once they are in the page's storage.
export function keepScheduledCards(): Promise<void> {
  return pageSchedule().ask("keep");
}

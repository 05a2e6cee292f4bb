import type { SchedulePort } from "./scheduleCalls";
import { serveSchedule } from "./serveSchedule";

// The worker the page's review schedule runs in (see pageSchedule).
serveSchedule(self as unknown as SchedulePort);

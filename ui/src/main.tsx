import { windowInvoke } from "./client/bridge";
import { CommandClient } from "./client/CommandClient";
import { answeringFirstCall, takeEarlyDiagnosis } from "./client/earlyCall";
import { sentEarly } from "./client/sentEarly";
import { showVersionEarly } from "./shell/earlyVersionBadge";
import { firstOf } from "./shell/firstOf";

// The page's entry, small so that it runs as soon as the page has been
// parsed; the page already shows the first screen as the build rendered it.
// The version badge's diagnosis is on its way already (the page's markup
// sent it while it was parsed; answered on the native side, apart from the
// window's thread; the voice list it carries may wait for the speech
// service): the entry takes that call and draws the badge as soon as it has
// answered, which completes the first screen. Then it runs the interface,
// which takes the first screen over. Its code, fetched meanwhile, holds the
// page's thread for ~100 ms while it is run: an answer arriving then would
// wait for it, and the badge with it. So the code runs once the badge has
// been painted, or after at most `answerAwaitedMs` when the answer is slow
// (on a first start, the speech service is starting).
const answerAwaitedMs = 100;

const client = new CommandClient(
  answeringFirstCall(windowInvoke, "diagnose", takeEarlyDiagnosis()),
);
let badgeShown: Promise<void> = Promise.resolve();
client.diagnose = sentEarly(client.diagnose, (answer) => {
  badgeShown = showVersionEarly(answer);
});
void firstOf(badgeShown, answerAwaitedMs)
  .then(() => import("./app/start"))
  .then((app) => app.start(client));

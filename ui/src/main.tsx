import { CommandClient } from "./client/CommandClient";
import { sentEarly } from "./client/sentEarly";

// The page's entry, small so that it runs as soon as the page has been
// parsed; the page already shows the first screen as the build rendered it.
// It loads the interface, then asks for the version badge's diagnosis before
// the interface takes the first screen over, so that the native side answers
// while that runs. Asked any earlier, the answer (a synchronous command that
// may wait for the speech service) could hold back the window's thread while
// it still has the first screen's picture and scripts to serve and draw.
void import("./app/start").then((app) => {
  const client = new CommandClient();
  client.diagnose = sentEarly(client.diagnose);
  app.start(client);
  app.readScheduleAfterFirstFrame();
});

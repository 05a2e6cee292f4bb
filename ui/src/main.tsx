import { CommandClient } from "./client/CommandClient";
import { sentEarly } from "./client/sentEarly";

// The page's entry, small so that it runs as soon as the page has been
// parsed (the page already shows the first screen as the build rendered it).
// The version badge's diagnosis is asked for at once, so that the native side
// answers it while the interface's code loads; then the interface starts.
const client = new CommandClient();
client.diagnose = sentEarly(client.diagnose);
void import("./app/start").then((app) => {
  app.start(client);
  app.readScheduleAfterFirstFrame();
});

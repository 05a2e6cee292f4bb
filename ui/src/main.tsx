import { CommandClient } from "./client/CommandClient";
import { sentEarly } from "./client/sentEarly";

// The page's entry, small so that it runs as soon as the page has been
// parsed; the page already shows the first screen as the build rendered it.
// It asks for the version badge's diagnosis first (answered on the native
// side while the interface's code loads; the voice list it carries may wait
// for the speech service, but not on the window's thread), then loads the
// interface, which takes the first screen over.
const client = new CommandClient();
client.diagnose = sentEarly(client.diagnose);
void import("./app/start").then((app) => app.start(client));

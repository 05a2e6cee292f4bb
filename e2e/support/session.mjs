// One devhost and one browser for the tests of a file: started before the
// first test and ended after the last. The returned object holds both once
// they have started.
import { after, before } from "node:test";
import { launchBrowser } from "./browser.mjs";
import { startDevhost } from "./devhost.mjs";

export function devhostSession(extraArgs = []) {
  const session = { devhost: null, browser: null };
  before(async () => {
    session.devhost = await startDevhost(extraArgs);
    session.browser = await launchBrowser();
  });
  after(async () => {
    await session.browser?.close();
    await session.devhost?.stop();
  });
  return session;
}

// The page's frame against the real native half: rail navigation, the version
// badge, the home screen and the error page.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { launchBrowser, screenshot } from "../support/browser.mjs";
import { startDevhost } from "../support/devhost.mjs";

let devhost;
let browser;

before(async () => {
  devhost = await startDevhost();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await devhost?.stop();
});

// Skips the test while the native half does not have the command yet.
async function requireCommand(t, command, args = {}) {
  const answer = await devhost.call(command, args);
  if (answer.body === `Command ${command} not found`) {
    t.skip(`the devhost answers "Command ${command} not found"`);
    return null;
  }
  return answer;
}

// Holds the page's requests for the matching addresses back until the
// returned function is called.
async function holdRequests(page, pattern) {
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route(pattern, async (route) => {
    await held;
    await route.continue();
  });
  return release;
}

async function openPage(path = "/") {
  const page = await browser.newPage();
  await page.goto(new URL(path, devhost.url).href);
  return page;
}

const railItems = [
  { title: "ライブラリ", path: "/local_library" },
  { title: "成績表", path: "/stats" },
  { title: "設定", path: "/config" },
  { title: "Home", path: "/" },
];

// The titles of the rail items whose icon is drawn filled.
function filledItems(page) {
  return page
    .locator("nav a:has(svg[data-variant='filled'])")
    .evaluateAll((links) => links.map((link) => link.getAttribute("title")));
}

describe("frame", () => {
  it("opens on the home screen, which shows the icon alone", async () => {
    const page = await openPage("/");
    await page.getByRole("img", { name: "logo" }).waitFor();
    assert.deepEqual(await filledItems(page), ["Home"]);
    await screenshot(page, "home");
    await page.close();
  });

  // The page carries the first screen as the build rendered it, so the window
  // draws it before the script has loaded; the script is held back here.
  it("draws the first screen from the page alone, and only at /", async () => {
    for (const [path, rail] of [
      ["/", ["Home"]],
      ["/stats", []],
    ]) {
      const page = await browser.newPage();
      await page.route("**/assets/*.js", (route) => route.abort());
      await page.goto(new URL(path, devhost.url).href);
      assert.deepEqual(await filledItems(page), rail, path);
      assert.equal(await page.getByRole("img", { name: "logo" }).count(), rail.length, path);
      assert.equal(await page.getByTestId("version-badge").count(), 0, path);
      await page.close();
    }
  });

  it("takes the drawn first screen over without drawing it anew", async () => {
    const page = await browser.newPage();
    const releaseScripts = await holdRequests(page, "**/assets/*.js");
    // The scripts hold the page's ready event back: the page is only committed.
    await page.goto(new URL("/", devhost.url).href, { waitUntil: "commit" });
    await page.locator("nav").waitFor();
    await page.evaluate(() => {
      window.__drawnRail = document.querySelector("nav");
    });
    releaseScripts();
    await page.getByTestId("version-badge").waitFor();
    assert.equal(
      await page.evaluate(() => document.querySelector("nav") === window.__drawnRail),
      true,
    );
    const problems = page.consoleMessages.filter((line) => /^(error|warning|pageerror)/.test(line));
    assert.deepEqual(problems, []);
    await page.close();
  });

  it("shows the version as soon as diagnose answers, before the interface takes the page over", async (t) => {
    if (!(await requireCommand(t, "diagnose", { req: {} }))) return;
    const page = await browser.newPage();
    // The entry runs; the interface's code (loaded by it) is held back.
    const releaseInterface = await holdRequests(page, "**/assets/start-*.js");
    await page.goto(new URL("/", devhost.url).href, { waitUntil: "commit" });
    const version = page.getByText("v0.38.0", { exact: true });
    await version.waitFor();
    assert.equal(await page.getByTestId("version-badge").count(), 0);
    const box = await version.boundingBox();
    const viewport = page.viewportSize();
    assert.ok(box.x + box.width > viewport.width - 2 && box.y + box.height > viewport.height - 2);

    releaseInterface();
    await page.getByTestId("version-badge").waitFor();
    assert.equal(await version.count(), 1);
    await page.close();
  });

  it("moves between the routes with the rail, without reloading", async () => {
    const page = await openPage("/");
    await page.getByRole("img", { name: "logo" }).waitFor();
    await page.evaluate(() => {
      window.__sameDocument = true;
    });
    for (const item of railItems) {
      await page.getByRole("link", { name: item.title }).click();
      await page.waitForURL((url) => url.pathname === item.path);
      await page.locator(`nav a[title="${item.title}"][aria-current="page"]`).waitFor();
      assert.deepEqual(await filledItems(page), [item.title]);
    }
    assert.equal(await page.evaluate(() => window.__sameDocument), true);
    await page.close();
  });

  it("loads the Roboto Mono face that the answer line uses", async () => {
    const page = await openPage("/");
    const loaded = await page.evaluate(async () => {
      const faces = await document.fonts.load('16px "Roboto Mono"', "The quick brown fox");
      return faces.map((face) => [face.family, face.status]);
    });
    assert.deepEqual(loaded, [["Roboto Mono", "loaded"]]);
    await page.close();
  });

  it("serves deep links to the page and shows their screens", async () => {
    const page = await openPage("/stats");
    await page.getByRole("heading", { name: "成績表" }).waitFor();
    await screenshot(page, "stats-placeholder");
    await page.close();
  });

  it("shows the version from diagnose in the badge", async (t) => {
    if (!(await requireCommand(t, "diagnose", { req: {} }))) return;
    const page = await openPage("/local_library");
    // The interface's badge: the page's entry may show the same text first.
    const badge = page.getByTestId("version-badge");
    await badge.waitFor();
    assert.equal(await badge.textContent(), "v0.38.0");
    const box = await badge.boundingBox();
    const viewport = page.viewportSize();
    assert.ok(box.x + box.width > viewport.width - 2 && box.y + box.height > viewport.height - 2);
    await page.close();
  });

  it("reaches the error page through /error_test and goes back to / with a reload", async (t) => {
    if (!(await requireCommand(t, "return_error"))) return;
    const page = await openPage("/error_test");
    await page.getByText("エラーが発生しました").waitFor();
    await page.getByRole("heading", { level: 2, name: /^エラー名: Generic$/ }).waitFor();
    assert.equal(await page.locator("nav").count(), 0);
    await screenshot(page, "error-page");

    await page.evaluate(() => {
      window.__sameDocument = true;
    });
    await page.getByRole("button", { name: "トップ画面に戻る" }).click();
    await page.waitForURL((url) => url.pathname === "/");
    await page.getByRole("img", { name: "logo" }).waitFor();
    assert.equal(await page.evaluate(() => window.__sameDocument), undefined);
    await page.close();
  });
});

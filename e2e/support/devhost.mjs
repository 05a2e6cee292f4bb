// Starts quillora-devhost with a temporary HOME, the fake synthesiser and the
// silent audio output, and waits for its "listening on ... key ..." line.
import { spawn } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";

const listening = /^listening on (http:\/\/127\.0\.0\.1:\d+\/) key ([0-9a-f]+)$/;

export function devhostPath() {
  const build = process.env.BUILD ?? "build";
  const root = process.env.ROOT ?? path.resolve(import.meta.dirname, "..", "..");
  return path.resolve(root, build, "quillora-devhost");
}

export async function startDevhost(extraArgs = []) {
  const home = await mkdtemp(path.join(tmpdir(), "quillora-e2e-home-"));
  const env = { ...process.env, HOME: home };
  delete env.XDG_CONFIG_HOME;
  const child = spawn(
    devhostPath(),
    ["--port", "0", "--speech", "fake", "--audio", "null", ...extraArgs],
    { env, stdio: ["ignore", "pipe", "pipe"] },
  );
  const stderr = [];
  child.stderr.setEncoding("utf8").on("data", (chunk) => stderr.push(chunk));

  const { url, key } = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => fail(new Error("no listening line within 20 s")), 20_000);
    const lines = createInterface({ input: child.stdout });
    function fail(error) {
      clearTimeout(timer);
      child.kill("SIGTERM");
      reject(new Error(`${error.message}\ndevhost stderr:\n${stderr.join("")}`));
    }
    child.once("error", fail);
    child.once("exit", (code, signal) => fail(new Error(`devhost exited (${code ?? signal})`)));
    lines.once("line", (line) => {
      const match = listening.exec(line);
      if (!match) return fail(new Error(`unexpected first line: ${line}`));
      clearTimeout(timer);
      child.removeAllListeners("exit");
      resolve({ url: match[1], key: match[2] });
    });
  });

  return {
    url,
    key,
    home,
    stderr: () => stderr.join(""),
    // Calls a command straight through the bridge, as the page would.
    async call(command, args = {}) {
      const response = await fetch(new URL(`__bridge/${command}`, url), {
        method: "POST",
        headers: { "X-Bridge-Key": key, "Content-Type": "application/json" },
        body: JSON.stringify(args),
      });
      return { ok: response.ok, status: response.status, body: await response.json() };
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((resolve) => child.once("exit", resolve));
        child.kill("SIGTERM");
        await exited;
      }
      await rm(home, { recursive: true, force: true });
    },
  };
}

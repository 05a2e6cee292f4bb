import { afterEach, describe, expect, it, vi } from "vitest";
import { CommandClient } from "./CommandClient";
import { answeringFirstCall, takeEarlyDiagnosis } from "./earlyCall";

describe("answeringFirstCall", () => {
  afterEach(() => {
    delete window.__quilloraEarlyDiagnosis;
  });

  it("answers the first call of the command with the early call and sends the rest", async () => {
    const invoke = vi.fn().mockResolvedValue("sent");
    const answering = answeringFirstCall(invoke, "diagnose", Promise.resolve("early"));

    await expect(answering("load_config", { req: {} })).resolves.toBe("sent");
    await expect(answering("diagnose", { req: {} })).resolves.toBe("early");
    expect(invoke).toHaveBeenCalledExactlyOnceWith("load_config", { req: {} }, undefined);
    await expect(answering("diagnose", { req: {} })).resolves.toBe("sent");
    expect(invoke).toHaveBeenLastCalledWith("diagnose", { req: {} }, undefined);
  });

  it("sends every call when nothing was sent early", async () => {
    const invoke = vi.fn().mockResolvedValue("sent");
    await expect(answeringFirstCall(invoke, "diagnose", undefined)("diagnose", {})).resolves.toBe(
      "sent",
    );
    expect(invoke).toHaveBeenCalledOnce();
  });

  it("gives the client the early diagnosis, keys converted, and a failure as it stands", async () => {
    window.__quilloraEarlyDiagnosis = Promise.resolve({ version: "0.38.0", tts_voices: [] });
    const invoke = vi.fn();
    const client = new CommandClient(answeringFirstCall(invoke, "diagnose", takeEarlyDiagnosis()));
    expect(window.__quilloraEarlyDiagnosis).toBeUndefined();
    await expect(client.diagnose({})).resolves.toMatchObject({ version: "0.38.0", ttsVoices: [] });
    expect(invoke).not.toHaveBeenCalled();

    const failure = { name: "Generic", message: "no diagnosis" };
    const failing = new CommandClient(
      answeringFirstCall(invoke, "diagnose", Promise.reject(failure)),
    );
    await expect(failing.diagnose({})).rejects.toBe(failure);
  });
});

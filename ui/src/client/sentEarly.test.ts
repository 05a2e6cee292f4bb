import { describe, expect, it, vi } from "vitest";
import { sentEarly } from "./sentEarly";

describe("sentEarly", () => {
  it("sends the call at once, answers the first call with it and sends later calls anew", async () => {
    const method = vi.fn().mockResolvedValueOnce("early").mockResolvedValueOnce("later");
    const watch = vi.fn();
    const early = sentEarly(method, watch);
    expect(method).toHaveBeenCalledExactlyOnceWith({});

    await expect(early({})).resolves.toBe("early");
    // The watcher saw the answer the first call got.
    await expect(watch.mock.calls[0][0]).resolves.toBe("early");
    expect(method).toHaveBeenCalledTimes(1);
    await expect(early({})).resolves.toBe("later");
    expect(method).toHaveBeenCalledTimes(2);
  });

  it("hands a failure that arrived before anyone asked to the first call, as it stands", async () => {
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    try {
      const failure = { name: "Generic", message: "this is test error message" };
      const early = sentEarly(() => Promise.reject(failure));
      // The failure is in before the first call, and nothing reports it as unhandled.
      await new Promise((resolve) => setTimeout(resolve, 10));
      expect(unhandled).not.toHaveBeenCalled();
      await expect(early({})).rejects.toBe(failure);
    } finally {
      process.off("unhandledRejection", unhandled);
    }
  });
});

import { describe, expect, it } from "vitest";
import { toCamelKeys, toSnakeKeys } from "./keys";

describe("toSnakeKeys", () => {
  it.each([
    ["filePath", "file_path"],
    ["libraryRootPath", "library_root_path"],
    ["voiceId", "voice_id"],
    ["sql", "sql"],
    ["already_snake", "already_snake"],
    ["ABC", "_a_b_c"],
    ["userID", "user_i_d"],
  ])("rewrites the key %s as %s", (key, expected) => {
    expect(toSnakeKeys.toSnake(key)).toBe(expected);
  });

  it("converts nested records and leaves string values alone", () => {
    const request = {
      config: { libraryRootPath: "/home/Me/My_Library", voiceId: "espeak-ng:En_US" },
    };
    expect(toSnakeKeys.conv(request)).toEqual({
      config: { library_root_path: "/home/Me/My_Library", voice_id: "espeak-ng:En_US" },
    });
  });

  it("walks arrays and passes other values through", () => {
    const fn = () => 1;
    expect(
      toSnakeKeys.conv({ sentenceInfos: [{ audioPath: null }, "aB", 3], onClick: fn }),
    ).toEqual({ sentence_infos: [{ audio_path: null }, "aB", 3], on_click: fn });
    expect(toSnakeKeys.conv(null)).toBeNull();
    expect(toSnakeKeys.conv("fooBar")).toBe("fooBar");
    expect(toSnakeKeys.conv([{ aB: 1 }])).toEqual([{ a_b: 1 }]);
  });
});

describe("toCamelKeys", () => {
  it.each([
    ["tts_feature", "ttsFeature"],
    ["get_voice", "getVoice"],
    ["library_with_metas", "libraryWithMetas"],
    ["relative_path", "relativePath"],
    ["sentenceCount", "sentenceCount"],
    ["kebab-case-key", "kebabCaseKey"],
    ["snake_Upper", "snakeUpper"],
    ["day_1", "day_1"],
    ["trailing_", "trailing_"],
    ["double__under", "double_Under"],
    ["_leading", "Leading"],
    ["é_x", "éX"],
  ])("rewrites the key %s as %s", (key, expected) => {
    expect(toCamelKeys.toCamel(key)).toBe(expected);
  });

  it("converts rows and nested records, values untouched", () => {
    const result = {
      library_with_metas: [
        {
          relative_path: "a_b.quillora.yaml",
          library: { sentence_infos: [{ audio_path: "x_y" }] },
        },
      ],
      warnings: [],
    };
    expect(toCamelKeys.conv(result)).toEqual({
      libraryWithMetas: [
        { relativePath: "a_b.quillora.yaml", library: { sentenceInfos: [{ audioPath: "x_y" }] } },
      ],
      warnings: [],
    });
  });

  it("passes null, numbers and strings unchanged", () => {
    expect(toCamelKeys.conv(null)).toBeNull();
    expect(toCamelKeys.conv(7)).toBe(7);
    expect(toCamelKeys.conv("snake_text")).toBe("snake_text");
  });
});

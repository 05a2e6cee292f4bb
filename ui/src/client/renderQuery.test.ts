import { describe, expect, it } from "vitest";
import { queryNames } from "./Client";
import { queryTemplates } from "./queryTemplates";
import { renderQuery, sqlStringLiteral } from "./renderQuery";

const template =
  "SELECT * FROM study_logs WHERE file_path = {{filePath}} AND date(created_at) BETWEEN {{ fromDate }} AND {{toDate}}";

describe("renderQuery", () => {
  it.each([
    ["plain.quillora.yaml", "'plain.quillora.yaml'"],
    ["Tom's talk.quillora.zip", "'Tom''s talk.quillora.zip'"],
    ["''", "''''''"],
    ["a' OR '1'='1", "'a'' OR ''1''=''1'"],
    ["", "''"],
    ["日本語 ファイル.quillora.yaml", "'日本語 ファイル.quillora.yaml'"],
  ])("writes %j as the literal %s", (value, literal) => {
    expect(sqlStringLiteral(value)).toBe(literal);
  });

  it("places every value as one literal", () => {
    const sql = renderQuery(template, {
      filePath: "it's.quillora.yaml",
      fromDate: "2024-05-01",
      toDate: "2024-05-08",
    });
    expect(sql).toBe(
      "SELECT * FROM study_logs WHERE file_path = 'it''s.quillora.yaml' AND date(created_at) BETWEEN '2024-05-01' AND '2024-05-08'",
    );
  });

  it("does not expand placeholders that a value carries", () => {
    const sql = renderQuery("{{filePath}} {{toDate}}", { filePath: "{{toDate}}", toDate: "x" });
    expect(sql).toBe("'{{toDate}}' 'x'");
  });

  it("fails when a value is missing", () => {
    expect(() => renderQuery(template, { filePath: "a" })).toThrow(/fromDate/);
  });

  it("leaves a template without placeholders as it is", () => {
    expect(renderQuery("SELECT count(*) AS days FROM study_logs", {})).toBe(
      "SELECT count(*) AS days FROM study_logs",
    );
  });
});

describe("queryTemplates", () => {
  const args = {
    filePath: "Tom's.quillora.yaml",
    fromDate: "2024-05-01",
    toDate: "2024-05-08",
    afterId: 4,
    lastId: 9,
    keptId: 4,
    afterAt: 1715300000000,
    perRead: 5000,
  };
  const present = Object.entries(queryTemplates);

  it("holds only the statistics queries", () => {
    for (const [name] of present) expect(queryNames).toContain(name);
  });

  it.skipIf(present.length === 0).each(present)("renders %s completely", (_name, text) => {
    const sql = renderQuery(text!, args);
    expect(sql).not.toMatch(/\{\{/);
  });
});

export type GuidanceState = "normal" | "done" | "wrong";

export const guidanceTexts: Record<GuidanceState, string> = {
  normal: "よく聞き取って、入力してみましょう",
  done: "よくできました！エンターキーを押して次の文章に進みましょう",
  wrong: "バックスペースキーを押して、入力した文字を削除してください",
};

// Where the typed input stands against the answer, compared exactly:
// no trimming and no folding of case, quotes or white space.
export class Guidance {
  constructor(
    readonly answer: string,
    readonly input: string,
  ) {}

  state(): GuidanceState {
    if (this.input === this.answer) return "done";
    if (this.answer.startsWith(this.input)) return "normal";
    return "wrong";
  }

  text(): string {
    return guidanceTexts[this.state()];
  }
}

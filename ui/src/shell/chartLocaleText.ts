import type { ChartsLocaleText } from "@mui/x-charts/locales";

// The chart package's own texts in Japanese: it has no Japanese locale, and
// an empty chart would otherwise say "No data to display".
export const chartLocaleText: Partial<ChartsLocaleText> = {
  loading: "データを読み込んでいます…",
  noData: "表示するデータがありません",
};

import { floorPercent } from "../../../shell/percent";

// The library's achievement as the end screen's ring chart shows it.
export interface Achievement {
  completed: number;
  studying: number;
  rest: number;
  // floor(completed / total × 100); 0 for a library without sentences.
  ratio: number;
}

export function achievement(total: number, completed: number, studying: number): Achievement {
  return {
    completed,
    studying,
    // Records of sentences no longer in the library can outnumber it; a ring
    // slice cannot be negative.
    rest: Math.max(0, total - completed - studying),
    ratio: floorPercent(completed, total),
  };
}

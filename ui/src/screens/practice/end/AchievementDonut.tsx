import { PieChart } from "@mui/x-charts/PieChart";
import type { Achievement } from "./achievement";
import { DonutCentreText } from "./DonutCentreText";

// The library's sentences as a ring: completed in green, studying in orange,
// the rest in gray, with the achievement ratio in its centre.
export function AchievementDonut({ achievement }: { achievement: Achievement }) {
  return (
    <PieChart
      width={200}
      height={200}
      margin={{ left: 0, right: 0, top: 0, bottom: 5 }}
      series={[
        {
          innerRadius: 50,
          data: [
            { id: "completed", value: achievement.completed, color: "green" },
            { id: "studying", value: achievement.studying, color: "orange" },
            { id: "rest", value: achievement.rest, color: "gray" },
          ],
        },
      ]}
      hideLegend
    >
      <DonutCentreText ratio={achievement.ratio} />
    </PieChart>
  );
}

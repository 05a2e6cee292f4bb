import { PieChart } from "@mui/x-charts/PieChart";
import { chartLocaleText } from "../../../shell/chartLocaleText";
import type { Achievement } from "./achievement";
import { DonutCentreText } from "./DonutCentreText";
import { useStatusColors } from "../../../shell/statusColors";

// The library's sentences as a ring: completed in green, studying in orange,
// the rest in gray, with the achievement ratio in its centre.
export function AchievementDonut({ achievement }: { achievement: Achievement }) {
  const colors = useStatusColors();
  return (
    <PieChart
      width={200}
      height={200}
      margin={{ left: 0, right: 0, top: 0, bottom: 5 }}
      series={[
        {
          innerRadius: 50,
          data: [
            { id: "completed", value: achievement.completed, color: colors.done },
            { id: "studying", value: achievement.studying, color: colors.studying },
            { id: "rest", value: achievement.rest, color: colors.rest },
          ],
        },
      ]}
      hideLegend
      localeText={chartLocaleText}
    >
      <DonutCentreText ratio={achievement.ratio} />
    </PieChart>
  );
}

import { useDrawingArea } from "@mui/x-charts/hooks";

// The achievement ratio in the middle of the ring, with a small "%" below
// and to the right of it.
export function DonutCentreText({ ratio }: { ratio: number }) {
  const { left, top, width, height } = useDrawingArea();
  const centreX = left + width / 2;
  const centreY = top + height / 2;
  return (
    <>
      <text x={centreX} y={centreY} textAnchor="middle" dominantBaseline="central" fontSize={35}>
        {ratio}
      </text>
      <text x={centreX + 40} y={centreY + 16} textAnchor="end" fontSize={15}>
        %
      </text>
    </>
  );
}

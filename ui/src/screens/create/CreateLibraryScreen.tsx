import Box from "@mui/material/Box";
import Tab from "@mui/material/Tab";
import Tabs from "@mui/material/Tabs";
import { useState } from "react";
import { TitledPage } from "../../shell/TitledPage";
import { MediaSourceTab } from "./MediaSourceTab";
import { TextSourceTab } from "./TextSourceTab";

const tabs = [
  { label: "テキストから", panel: <TextSourceTab /> },
  { label: "音声・動画と字幕から", panel: <MediaSourceTab /> },
] as const;

// Making a library of the learner's own material, from text or from a
// recording with subtitles. Both tabs stay mounted, so switching keeps what
// was entered in the other.
export function CreateLibraryScreen() {
  const [shown, setShown] = useState(0);
  return (
    <TitledPage title="ライブラリを作る">
      <Tabs value={shown} onChange={(_, index: number) => setShown(index)} sx={{ mb: 2 }}>
        {tabs.map((tab, index) => (
          <Tab
            key={tab.label}
            label={tab.label}
            id={`create-tab-${index}`}
            aria-controls={`create-panel-${index}`}
          />
        ))}
      </Tabs>
      {tabs.map((tab, index) => (
        <Box
          key={tab.label}
          role="tabpanel"
          id={`create-panel-${index}`}
          aria-labelledby={`create-tab-${index}`}
          hidden={shown !== index}
          sx={{ maxWidth: 1000 }}
        >
          {tab.panel}
        </Box>
      ))}
    </TitledPage>
  );
}

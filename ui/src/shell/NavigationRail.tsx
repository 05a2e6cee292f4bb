import type { SvgIconComponent } from "@mui/icons-material";
import HomeIcon from "@mui/icons-material/Home";
import HomeOutlinedIcon from "@mui/icons-material/HomeOutlined";
import LibraryBooksIcon from "@mui/icons-material/LibraryBooks";
import LibraryBooksOutlinedIcon from "@mui/icons-material/LibraryBooksOutlined";
import SettingsIcon from "@mui/icons-material/Settings";
import SettingsOutlinedIcon from "@mui/icons-material/SettingsOutlined";
import ShowChartIcon from "@mui/icons-material/ShowChart";
import ShowChartOutlinedIcon from "@mui/icons-material/ShowChartOutlined";
import Divider from "@mui/material/Divider";
import IconButton from "@mui/material/IconButton";
import Stack from "@mui/material/Stack";
import { Fragment } from "react";
import { Link, useLocation } from "react-router";

interface RailItem {
  title: string;
  to: string;
  activeOn: readonly string[];
  filled: SvgIconComponent;
  outlined: SvgIconComponent;
}

export const railItems: readonly RailItem[] = [
  { title: "Home", to: "/", activeOn: ["/"], filled: HomeIcon, outlined: HomeOutlinedIcon },
  {
    title: "ライブラリ",
    to: "/local_library",
    activeOn: ["/local_library", "/create", "/dictation"],
    filled: LibraryBooksIcon,
    outlined: LibraryBooksOutlinedIcon,
  },
  {
    title: "成績表",
    to: "/stats",
    activeOn: ["/stats"],
    filled: ShowChartIcon,
    outlined: ShowChartOutlinedIcon,
  },
  {
    title: "設定",
    to: "/config",
    activeOn: ["/config", "/diagnosis"],
    filled: SettingsIcon,
    outlined: SettingsOutlinedIcon,
  },
];

// The column of route buttons at the window's left edge; an item's icon is
// filled while the current path is one of its paths.
export function NavigationRail() {
  const { pathname } = useLocation();
  return (
    <Stack
      component="nav"
      spacing="8px"
      sx={{
        position: "fixed",
        left: 0,
        top: 0,
        width: "60px",
        height: "100%",
        pt: "10px",
        alignItems: "center",
        justifyContent: "center",
        borderRight: "solid 1px lightgray",
        overflowX: "hidden",
      }}
    >
      {railItems.map((item, index) => {
        const active = item.activeOn.includes(pathname);
        const Icon = active ? item.filled : item.outlined;
        return (
          <Fragment key={item.to}>
            {index === railItems.length - 1 && <Divider flexItem />}
            <IconButton
              component={Link}
              to={item.to}
              title={item.title}
              aria-label={item.title}
              aria-current={active ? "page" : undefined}
            >
              <Icon data-variant={active ? "filled" : "outlined"} />
            </IconButton>
          </Fragment>
        );
      })}
    </Stack>
  );
}

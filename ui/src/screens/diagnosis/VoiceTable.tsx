import Table from "@mui/material/Table";
import TableBody from "@mui/material/TableBody";
import TableCell from "@mui/material/TableCell";
import TableContainer from "@mui/material/TableContainer";
import TableHead from "@mui/material/TableHead";
import TableRow from "@mui/material/TableRow";
import type { Voice } from "../../client/types";

const columns = [
  ["Name", "name"],
  ["ID", "id"],
  ["Language", "language"],
  ["Gender", "gender"],
] as const;

// Every voice of the speech service, in the order reported, in a table at
// most 20vh high that scrolls under its fixed header row.
export function VoiceTable({ voices }: { voices: Voice[] }) {
  return (
    <TableContainer sx={{ maxHeight: "20vh" }}>
      <Table stickyHeader size="small">
        <TableHead>
          <TableRow>
            {columns.map(([head]) => (
              <TableCell key={head} align="left">
                {head}
              </TableCell>
            ))}
          </TableRow>
        </TableHead>
        <TableBody>
          {voices.map((voice, row) => (
            <TableRow key={`${row}:${voice.id}`}>
              {columns.map(([head, field]) => (
                <TableCell key={head} align="left" sx={{ whiteSpace: "pre-wrap" }}>
                  {` ${voice[field] ?? ""} `}
                </TableCell>
              ))}
            </TableRow>
          ))}
        </TableBody>
      </Table>
    </TableContainer>
  );
}

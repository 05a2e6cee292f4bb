import Box from "@mui/material/Box";
import Table from "@mui/material/Table";
import TableBody from "@mui/material/TableBody";
import TableCell from "@mui/material/TableCell";
import TableRow from "@mui/material/TableRow";
import TextField from "@mui/material/TextField";
import type { SxProps, Theme } from "@mui/material/styles";
import type { ReactNode } from "react";

// The table of a settings or diagnosis card: rows without borders. `sx`
// styles the block around the table (a collapsed table ignores padding).
export function FormTable({ children, sx }: { children: ReactNode; sx?: SxProps<Theme> }) {
  return (
    <Box sx={sx}>
      <Table>
        <TableBody sx={{ "& th, & td": { border: 0 } }}>{children}</TableBody>
      </Table>
    </Box>
  );
}

// A labelled row: the label right-aligned and as wide as its text, which never
// wraps; the input takes the rest of the width.
export function FormRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <TableRow>
      <TableCell
        component="th"
        scope="row"
        align="right"
        sx={{ width: "1%", whiteSpace: "nowrap" }}
      >
        {label}
      </TableCell>
      <TableCell>{children}</TableCell>
    </TableRow>
  );
}

// A labelled row showing a value in a disabled text field.
export function ReadOnlyField({ label, value }: { label: string; value: string }) {
  return (
    <FormRow label={label}>
      <TextField
        variant="outlined"
        fullWidth
        disabled
        value={value}
        slotProps={{ htmlInput: { "aria-label": label } }}
      />
    </FormRow>
  );
}

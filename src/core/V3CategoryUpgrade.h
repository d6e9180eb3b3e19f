#pragma once

class Connection;
class Query;

// The completion step of an archive from the previous major version: its categories lack grade,
// semester and subject. The dialog TfrmHandleV3Data lets the user fill them in; this class holds
// the logic it runs, without a display.
class V3CategoryUpgrade {
public:
    // Adds whichever of NianJi, XueQi, XueKe the imported FenLei table lacks.
    static void AddMissingColumns(Connection& conImport);
    // The first row (0-based) whose grade, semester or subject is empty; -1 when all are complete.
    static int FirstIncompleteRow(const Query& fenLei);
    // Gives every imported category the ID of the main category with the same grade, semester and
    // subject where one exists (moving the imported directories along) and the name grade +
    // semester + subject. Writes to the imported database; the cursor returns to its row.
    // Two imported categories that land on the same main category become one.
    static void MapToExisting(Query& fenLei, Connection& conMain);
};

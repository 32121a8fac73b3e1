#pragma once

namespace trelmor {

// Reading an XLS workbook starts this same program again as a reader (the XLS library never
// runs in the user's process). Every program that reads tables calls this first thing in its
// main: started as that reader, the process reads, answers and ends here; otherwise the call
// returns at once and changes nothing.
void run_xls_reader_if_started_as_one(int argc, char** argv);

}  // namespace trelmor

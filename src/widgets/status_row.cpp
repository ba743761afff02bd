/*
 * Frames blank row 24 through CWINDOW, covering rows 23 to 25.
 */
#include "widgets/status_row.h"

#include "widgets/windows.h"

namespace quib {

void drawStatusRow(Windows& windows, std::int16_t snow) { windows.CWINDOW(24, 2, 24, 39, 1, 1, 0, 0, 0, 0, "", snow); }

}  // namespace quib

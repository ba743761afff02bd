// Temporary: lets the tree link until the window and time-string routines land. Delete with them.
#include "widgets/split.h"
#include "widgets/time_strings.h"
#include "widgets/windows.h"

namespace quib {
// The colours are ignored, so two different pairs give the same attribute, 0.
std::int16_t MAKEATTR(std::int16_t, std::int16_t) { return 0; }
void TPRINTATTR(Pc&, std::string_view, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void FILLATTR(Pc&, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
// Neither the screen nor memory_ changes, so a later snapshot holds the line strings it held
// before.
void Windows::CWINDOW(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                      std::int16_t, std::int16_t, std::int16_t, std::string_view, std::int16_t) {}
void Windows::WINDOW(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                     std::int16_t, std::int16_t, std::int16_t, std::string_view, std::int16_t, std::int16_t) {}
// Both readings are ignored, yet result still ends up eight characters long in the hh:mm:ss shape.
void ELAPSED(const std::string&, const std::string&, std::string& result) { result = "00:00:00"; }
void TIMEDIFF(std::string_view, std::string_view, std::string&) {}
void STRIP(std::string&) {}
// text is left alone but kept becomes 0, so a caller that cuts text to kept characters ends up
// with none.
void TRIMENDS(std::string&, std::int16_t, std::int16_t& kept) { kept = 0; }
void SPLIT(Pc&) {}
std::int16_t TEXTROWS(const Pc&) { return 25; }
void SCROLLDOWN(Pc&, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void SCROLLUP(Pc&, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
}  // namespace quib

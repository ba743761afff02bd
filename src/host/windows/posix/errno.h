// Windows has no disk quotas that its C library reports; the game's
// messages still name the case, as on other systems.
#pragma once
#include_next <errno.h>

#ifndef EDQUOT
#define EDQUOT 10069
#endif

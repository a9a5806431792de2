#pragma once
// GMime's headers, after Qt's: GLib names a struct field "signals", which
// Qt defines as a keyword.

#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

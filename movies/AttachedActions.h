#pragma once
// AVM1 code that hangs off display tags rather than frames: a button's
// actions (DefineButton, DefineButton2) and a placed clip's event actions
// (PlaceObject2, PlaceObject3).

#include "common/ByteView.h"
#include "movies/CodeStrings.h"

#include <cstdint>

namespace torvane {

// `body` is the tag's body; `version` the movie's (clip event flags are
// 16 bits before version 6, 32 from it on).
void ReadButtonActionStrings(ByteView body, CodeStrings &strings);
void ReadButton2ActionStrings(ByteView body, CodeStrings &strings);
void ReadPlaceObject2ActionStrings(ByteView body, int version, CodeStrings &strings);
void ReadPlaceObject3ActionStrings(ByteView body, int version, CodeStrings &strings);

} // namespace torvane

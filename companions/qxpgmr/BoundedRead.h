#pragma once

// The bounded reader lives in the buffer library, which the engine and the
// viewer share: one reader for every file the engine is named.
#include "qxbuffer/BoundedRead.h"

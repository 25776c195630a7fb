// The bounded reader is defined in the buffer library
// (companions/qxbuffer/BoundedRead.cpp); this file is kept so that the build
// lists naming it still build, and defines nothing.
#include "BoundedRead.h"

// The sums are inline in the header, for the owners' runs; this unit checks that it stands alone.
#include "domain/indicators/rolling/shifted_squares.h"

#include "vxdetector.h"
